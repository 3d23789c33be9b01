/*
 * Runs poppler's command-line tools on a PDF and turns what they print into page texts, word boxes
 * and image counts. Each reader passes its arguments to run() and parses the captured output. A
 * tool that fails yields empty output, so the readers then return empty lists, or zero counts,
 * instead of raising an error.
 */
#include "PdfReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace pdf {

namespace {

// Blocks for at most 60 seconds. A program that does not start, times out, crashes or exits with a
// code other than 0 gives an empty array, so partial output is not passed on.
QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

}  // namespace

bool toolsAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty();
}

QStringList pageTexts(const QString& file) {
    const QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}));
    // A form feed closes each page, so "A\fB\f" splits into "A", "B" and an empty rest, which is
    // dropped. Empty output splits into one empty string and ends as an empty list.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The comparison is exact and case-sensitive against a whole word, so text containing a space is
// not found.
QVector<Word> Layout::find(const QString& text) const {
    QVector<Word> out;
    for (const Word& w : words)
        if (w.text == text) out.push_back(w);
    return out;
}

Layout layout(const QString& file) {
    Layout result;
    QXmlStreamReader xml(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
    // Empty or malformed input puts the reader into an error state, which also ends the loop; what
    // was read before that stays in the result.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            result.pages.push_back(Page{attributes.value(QLatin1String("width")).toDouble(),
                                        attributes.value(QLatin1String("height")).toDouble()});
        } else if (xml.name() == QLatin1String("word")) {
            Word w;
            // A page element opens before its words, so the number of pages seen so far is the
            // 1-based number of the current one.
            w.page = int(result.pages.size());
            w.xMin = attributes.value(QLatin1String("xMin")).toDouble();
            w.yMin = attributes.value(QLatin1String("yMin")).toDouble();
            w.xMax = attributes.value(QLatin1String("xMax")).toDouble();
            w.yMax = attributes.value(QLatin1String("yMax")).toDouble();
            // Moves the reader on to the closing tag, which is why the attributes were taken
            // beforehand.
            w.text = xml.readElementText();
            result.words.push_back(w);
        }
    }
    return result;
}

QVector<int> imagesPerPage(const QString& file, int pageCount) {
    QVector<int> counts(pageCount, 0);
    const QString listing =
        QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}));
    // "page   num  type   width height ..." then a rule, then one line per image drawn.
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+\\d+\\s+image\\b"));
    // The header, the rule and rows of another type, such as "smask", do not match. A row starting
    // "  2  5 image" adds one to counts[1]; pages outside 1..pageCount are ignored.
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        const auto m = row.match(line);
        if (!m.hasMatch()) continue;
        const int page = m.captured(1).toInt();
        if (page >= 1 && page <= pageCount) ++counts[page - 1];
    }
    return counts;
}

}  // namespace pdf
