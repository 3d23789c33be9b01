#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Reads a PDF back with poppler's command-line tools.
namespace pdf {

// True when poppler's tools are installed.
bool toolsAvailable();

// Text of each page, laid out as printed (pdftotext -layout).
QStringList pageTexts(const QString& file);

struct Word {
    QString text;
    int page = 0;                                   // 1-based
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the top-left corner of the page
};

struct Page {
    double width = 0;  // points
    double height = 0;
};

struct Layout {
    QVector<Page> pages;
    QVector<Word> words;
    // Words equal to `text`, in reading order.
    QVector<Word> find(const QString& text) const;
};

// Every word with its box (pdftotext -bbox).
Layout layout(const QString& file);

// Number of images drawn on each page (pdfimages -list); index 0 is page 1.
QVector<int> imagesPerPage(const QString& file, int pageCount);

}  // namespace pdf
