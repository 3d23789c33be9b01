/*
 * Runs a report: lays its bands out on pages and paints them on a PDF writer, a printer or another
 * paged device. Report::render is the common path: it fires the report's event, sets the page
 * layout, holds a DatasetWalk for the length of the run and hands over to a Renderer. The Renderer
 * opens a page, takes the detail band through measure and paint for the records, and changes pages
 * when room runs out. Its methods share y_, bodyTop_ and footerTop_, so beginPage must come before
 * printDetail.
 */
#include "platform/report/Report.h"

#include "platform/db/Dataset.h"
#include "platform/report/ReportPreview.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <exception>

namespace report {

namespace {

// Tolerance in report units, so that rounding in summed heights does not push a band that exactly
// fills the page onto the next one.
constexpr double kEpsilon = 1e-6;

// Walks a data set for one run: opens a closed one (and closes it again), keeps data-aware
// controls quiet, and puts an open one back on the record where it was.
class DatasetWalk {
public:
    explicit DatasetWalk(db::Dataset* dataset) : dataset_(dataset) {
        if (!dataset_) return;
        if (!dataset_->active()) {
            dataset_->open();
            opened_ = true;
        }
        dataset_->disableControls();
        mark_ = dataset_->bookmark();
    }
    // May run while an exception unwinds, so nothing may escape. The two try blocks are separate
    // so that the controls are enabled again even when closing or repositioning fails.
    ~DatasetWalk() {
        if (!dataset_) return;
        try {
            if (opened_) {
                dataset_->close();
            } else if (mark_ != 0 && dataset_->bookmarkValid(mark_)) {
                dataset_->gotoBookmark(mark_);
            }
        } catch (...) {
            // The report is printed; the position is a courtesy.
        }
        try {
            dataset_->enableControls();
        } catch (...) {
        }
    }
    // A copy would close the data set and enable its controls a second time.
    DatasetWalk(const DatasetWalk&) = delete;
    DatasetWalk& operator=(const DatasetWalk&) = delete;

private:
    db::Dataset* dataset_;
    bool opened_ = false;
    db::Dataset::Bookmark mark_ = 0;
};

// Lays the bands out on pages and paints them. Vertical positions (`y_`) are in report units
// from the top margin.
class Renderer {
public:
    Renderer(Report& report, QPagedPaintDevice& device, QPainter& painter)
        : report_(report), device_(device) {
        const double unitsPerInch =
            report.page().units() == Units::Millimetres ? kMillimetresPerInch : kScreenPixelsPerInch;
        context_.painter = &painter;
        context_.device = &device;
        context_.report = &report;
        // Device units per report unit: at 1200 dpi about 47.24 for millimetres and 12.5 for
        // screen pixels.
        context_.scale = device.logicalDpiY() / unitsPerInch;
        context_.bandWidth = report.bandWidth();
        const QDateTime now = QDateTime::currentDateTime();
        // Taken once and cut to whole seconds, so every page of a run carries the same time.
        context_.printedAt = now.addMSecs(-now.time().msec());
        const QMarginsF& margins = report.page().marginsMm();
        marginLeft_ = margins.left() * device.logicalDpiX() / kMillimetresPerInch;
        marginTop_ = margins.top() * device.logicalDpiY() / kMillimetresPerInch;
        const ReportBand& footer = report.pageFooter();
        // Also the lower limit for details; a disabled footer gives its height to them.
        footerTop_ = report.page().usableHeight() - (footer.enabled() ? footer.height() : 0);
    }

    int run() {
        for (BandKind kind :
             {BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail, BandKind::PageFooter})
            for (const auto& item : report_.band(kind).items()) item->prepare(context_);

        beginPage();
        db::Dataset* dataset = report_.dataset();
        ReportBand& detail = report_.detail();
        // Without a data set or an enabled detail band the run still yields one page with its
        // headers and footer.
        if (dataset && detail.enabled()) {
            for (dataset->first(); !dataset->eof(); dataset->next()) printDetail(detail);
        }
        endPage();
        return context_.pageNumber;
    }

private:
    // Runs the band's event; false when the band is disabled or the event leaves it out.
    bool startBand(ReportBand& band) {
        ++context_.bandSerial;
        if (!band.enabled()) return false;
        bool print = true;
        // The event runs before the band is measured, so changes it makes to items count towards
        // the height.
        if (band.beforePrint) band.beforePrint(band, print);
        return print;
    }

    double measure(ReportBand& band) {
        double growth = 0;
        // The largest single growth counts, not the sum: a band of 10 whose items need 4 and 7
        // more becomes 17. Items needing less than their height never shrink it.
        for (const auto& item : band.items())
            if (item->enabled()) growth = std::max(growth, item->neededHeight(context_) - item->height());
        return band.height() + growth;
    }

    // Paints the part [from, to) of a band (band units) with its top at `y_`.
    void paint(ReportBand& band, double from, double to, double fullHeight) {
        QPainter& painter = *context_.painter;
        // Shifting by `from` lets items keep their band coordinates on every slice: with y_ = 20
        // and from = 50 the origin lies at -30, so band position 50 lands at 20.
        context_.origin = QPointF(marginLeft_, marginTop_ + (y_ - from) * context_.scale);
        context_.sliceTop = from;
        context_.sliceBottom = to;
        const double width = context_.bandWidth;
        const QColor& colour = band.colour();
        if (colour.alpha() != 0 && colour != QColor(Qt::white))
            painter.fillRect(context_.toDevice(QRectF(0, from, width, to - from)), colour);

        for (const auto& item : band.items()) {
            if (!item->enabled()) continue;
            // Items that paint in parts join every slice they overlap, grown height included. The
            // others go whole with the slice that holds their top; the first slice also takes
            // those starting above the band.
            const bool onSlice =
                item->paintsInParts()
                    ? item->top() < to &&
                          item->top() + std::max(item->height(), item->neededHeight(context_)) > from
                    : (item->top() >= from - kEpsilon || from == 0) && item->top() < to;
            if (onSlice) item->paint(context_);
        }

        const BandFrame& frame = band.frame();
        if (frame.top || frame.bottom || frame.left || frame.right) {
            const double penWidth = frame.width * device_.logicalDpiX() / kScreenPixelsPerInch;
            painter.setPen(QPen(frame.colour, penWidth, Qt::SolidLine, Qt::FlatCap));
            const QRectF r = context_.toDevice(QRectF(0, from, width, to - from));
            // A split band has its top line on the first slice and its bottom line on the last,
            // while the side lines run along each slice.
            if (frame.top && from == 0) painter.drawLine(r.topLeft(), r.topRight());
            if (frame.bottom && to >= fullHeight - kEpsilon)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
            if (frame.left) painter.drawLine(r.topLeft(), r.bottomLeft());
            if (frame.right) painter.drawLine(r.topRight(), r.bottomRight());
        }
    }

    // Prints a header band whole at the current position.
    void printWhole(ReportBand& band) {
        if (!startBand(band)) return;
        const double h = measure(band);
        paint(band, 0, h, h);
        y_ += h;
    }

    void beginPage() {
        // The painter starts on an open first page, so a page is requested only from the second
        // on.
        if (context_.pageNumber > 0) device_.newPage();
        ++context_.pageNumber;
        y_ = 0;
        printWhole(report_.pageHeader());
        printWhole(report_.columnHeader());
        // Set anew on each page, as header events can change the height; printDetail compares y_
        // with it to tell whether the page holds details yet.
        bodyTop_ = y_;
    }

    void endPage() {
        ReportBand& footer = report_.pageFooter();
        if (!startBand(footer)) return;
        y_ = footerTop_;
        const double h = measure(footer);
        paint(footer, 0, h, h);
    }

    void newPage() {
        // The footer must be painted before beginPage advances the device and the page number.
        endPage();
        beginPage();
        // Without room, the slices in printDetail could not advance and its loop would not end.
        if (footerTop_ - bodyTop_ <= kEpsilon)
            throw ReportError(
                QStringLiteral("The page headers and footer leave no room for the detail band"));
    }

    void printDetail(ReportBand& band) {
        if (!startBand(band)) return;
        const double h = measure(band);
        if (h <= 0) return;
        if (y_ + h <= footerTop_ + kEpsilon) {
            paint(band, 0, h, h);
            y_ += h;
            return;
        }
        // Moving the band helps only if this page already has details and the band fits an empty
        // one. With bodyTop_ 30, footerTop_ 250 and y_ 200, a band of 80 moves whole to the next
        // page, while one of 300 is split into 50, 220 and 30 if no item shifts the breaks.
        const bool pageHasDetails = y_ > bodyTop_ + kEpsilon;
        if (pageHasDetails && h <= footerTop_ - bodyTop_ + kEpsilon) {
            newPage();
            paint(band, 0, h, h);
            y_ += h;
            return;
        }
        // Taller than a page: it breaks between lines of its memos and goes on on the next pages.
        double from = 0;
        while (from < h - kEpsilon) {
            const double room = footerTop_ - y_;
            double to = from + room >= h - kEpsilon ? h : breakAt(band, from + room);
            // The break fell back to the start of the slice: try again on a fresh page, and if
            // this one is already empty, cut at the full room so that the loop advances.
            if (to <= from + kEpsilon) {
                if (y_ > bodyTop_ + kEpsilon) {
                    newPage();
                    continue;
                }
                to = std::min(h, from + room);  // not even one line fits on an empty page
            }
            paint(band, from, to, h);
            y_ += to - from;
            from = to;
            if (from < h - kEpsilon) newPage();
        }
    }

    double breakAt(ReportBand& band, double at) {
        // Moving the break up for one item can cut through a line of another, so all are asked
        // again until none moves it. From 50, one item may ask for 48 and the next for 45, which
        // the first must then accept too.
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto& item : band.items()) {
                if (!item->enabled()) continue;
                const double adjusted = item->adjustBreak(context_, at);
                if (adjusted < at - kEpsilon) {
                    at = adjusted;
                    moved = true;
                }
            }
        }
        return at;
    }

    Report& report_;
    QPagedPaintDevice& device_;
    RenderContext context_;
    // The margins are in device units; the three positions after them are in report units.
    double marginLeft_ = 0;
    double marginTop_ = 0;
    double footerTop_ = 0;
    double bodyTop_ = 0;
    double y_ = 0;
};

}  // namespace

Report::Report()
    : baseFont_(QStringLiteral("Arial"), 10),
      pageHeader_(*this, BandKind::PageHeader, QStringLiteral("PageHeader")),
      columnHeader_(*this, BandKind::ColumnHeader, QStringLiteral("ColumnHeader")),
      detail_(*this, BandKind::Detail, QStringLiteral("Detail")),
      pageFooter_(*this, BandKind::PageFooter, QStringLiteral("PageFooter")) {}

Report::~Report() = default;

ReportBand& Report::band(BandKind kind) {
    switch (kind) {
        case BandKind::PageHeader:
            return pageHeader_;
        case BandKind::ColumnHeader:
            return columnHeader_;
        case BandKind::Detail:
            return detail_;
        case BandKind::PageFooter:
            return pageFooter_;
    }
    return detail_;
}

const ReportBand& Report::band(BandKind kind) const {
    // The cast only shares the switch above; nothing is modified.
    return const_cast<Report*>(this)->band(kind);
}

ReportItem* Report::findItem(const QString& name) const {
    for (BandKind kind :
         {BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail, BandKind::PageFooter})
        if (ReportItem* item = band(kind).find(name)) return item;
    return nullptr;
}

int Report::render(QPagedPaintDevice& device) {
    // Comes first so that the event can still change the page setup or the data set. The layout
    // must then be set before the painter begins, or the first page would not get it.
    if (beforePrint) beforePrint(*this);
    device.setPageLayout(page_.deviceLayout());
    DatasetWalk walk(dataset_);
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(QStringLiteral("The report cannot start printing on its device"));
    Renderer renderer(*this, device, painter);
    // Stored only after a complete run; an exception leaves the previous count.
    pageCount_ = renderer.run();
    painter.end();
    return pageCount_;
}

int Report::printToPdf(const QString& fileName) {
    int pages = 0;
    std::exception_ptr failure;
    {
        QPdfWriter writer(fileName);
        writer.setTitle(title_);
        writer.setCreator(QStringLiteral("Kelmo"));
        try {
            pages = render(writer);
        } catch (...) {
            // Held until the block ends, because the writer must release the file before it can be
            // removed on platforms that lock open files. The caller then gets the original
            // exception and no partial PDF.
            failure = std::current_exception();
        }
    }
    if (failure) {
        QFile::remove(fileName);
        std::rethrow_exception(failure);
    }
    return pages;
}

int Report::print(QPrinter& printer) {
    // Puts the origin at the corner of the sheet rather than of the printable area, since the
    // Renderer adds the margins itself.
    printer.setFullPage(true);
    printer.setDocName(title_);
    return render(printer);
}

void Report::preview(QWidget* parent) {
    ReportPreview dialog(*this, parent);
    // Blocks until the dialog closes, so the dialog's use of this report ends before the call
    // returns.
    dialog.exec();
}

}  // namespace report
