#pragma once

#include "platform/report/PageSetup.h"
#include "platform/report/ReportBand.h"
#include "platform/report/ReportError.h"

#include <QFont>
#include <QString>

#include <functional>
#include <stdexcept>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace db {
class Dataset;
}

namespace report {

// A banded report over the rows of a data set. Each page gets the page header, then the column
// header, then as many detail bands (one per record, in the data set's current order) as fit
// above the page footer, which sits at the bottom of every page. A report with no records still
// prints one page. Derived report frames build their bands and items in their constructors.
class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Caption of the preview window and title of the PDF document.
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    // The rows to print, not owned; none prints the page without detail bands. A closed data
    // set is opened for the run and closed again; an open one gets its position back.
    db::Dataset* dataset() const { return dataset_; }
    void setDataset(db::Dataset* dataset) { dataset_ = dataset; }

    PageSetup& page() { return page_; }
    const PageSetup& page() const { return page_; }
    // Width of every band in the report's units: the paper's width less the margins.
    double bandWidth() const { return page_.usableWidth(); }

    // Font of the items that have none of their own (Arial 10 by default).
    const QFont& baseFont() const { return baseFont_; }
    void setBaseFont(const QFont& font) { baseFont_ = font; }

    ReportBand& pageHeader() { return pageHeader_; }
    ReportBand& columnHeader() { return columnHeader_; }
    ReportBand& detail() { return detail_; }
    ReportBand& pageFooter() { return pageFooter_; }
    const ReportBand& band(BandKind kind) const;
    ReportBand& band(BandKind kind);

    // An item of any band by name (case-insensitive), or nullptr.
    ReportItem* findItem(const QString& name) const;
    // An item of the given type by name; raises ReportError when there is none.
    template <class T>
    T& item(const QString& name) const {
        T* found = dynamic_cast<T*>(findItem(name));
        if (!found) throw ReportError(QStringLiteral("The report has no item '%1' of that kind").arg(name));
        return *found;
    }

    // Runs at the start of every printing run, before anything is measured or printed.
    std::function<void(Report&)> beforePrint;

    // --- output; each raises ReportError (or what an event raised) and returns the page count
    // Writes the report to a PDF file, without any window.
    int printToPdf(const QString& fileName);
    // Prints on the printer, on the report's paper and orientation.
    int print(QPrinter& printer);
    // Prints on a paged device whose page layout is already the report's (see PageSetup::deviceLayout).
    int render(QPagedPaintDevice& device);
    // Shows the report in a maximised preview window from which the user prints or saves a PDF.
    void preview(QWidget* parent = nullptr);

    // Pages of the last run.
    int pageCount() const { return pageCount_; }

private:
    QString title_;
    db::Dataset* dataset_ = nullptr;
    PageSetup page_;
    QFont baseFont_;
    ReportBand pageHeader_;
    ReportBand columnHeader_;
    ReportBand detail_;
    ReportBand pageFooter_;
    int pageCount_ = 0;
};

}  // namespace report
