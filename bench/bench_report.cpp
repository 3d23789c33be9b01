// A 10,000-row, 8-column listing written to PDF through the report engine, against the same text
// painted by hand with QPainter on a QPdfWriter over the same query.
#include "BenchSupport.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/report/Report.h"
#include "platform/report/TextItems.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Times two ways of writing one listing to PDF and compares them. The engine path opens a query,
// describes the bands once in buildListing and lets the report walk the dataset. The painter path
// opens the same query but computes positions, page breaks, headers and footers itself. Both take
// titles, fields, widths and alignment from kListing, so a column changed there changes in both,
// while band heights and title and footer positions are written out twice and have to be kept
// equal by hand. main starts the Qt application first, then runs the pair and reports their ratio.
constexpr int kRows = 10000;
constexpr int kColumns = 8;

// Column titles, fields and widths in screen pixels, as a browse grid would give them.
struct Column {
    const char* title;
    const char* field;
    double width;
    bool right;
};
// The widths add up to 590; with seven gaps of 10 the columns take 660 pixels, inside the 718 or
// so of a 190 mm band at 96 per inch.
constexpr Column kListing[kColumns] = {
    {"Código", "ID", 50, true},   {"Material", "CODIGO", 60, true},
    {"Nome", "NOME", 110, false}, {"Descrição", "DESCRICAO", 170, false},
    {"Valor", "VALOR", 70, true}, {"Qtde", "QUANTIDADE", 40, true},
    {"Data", "DATA", 70, true},   {"St", "STATUS", 20, false},
};

const char* kSql =
    "SELECT ID, CODIGO, NOME, DESCRICAO, VALOR, QUANTIDADE, DATA, STATUS FROM KELMO.BENCH ORDER BY ID";

struct Attached : AttachedDatabase {
    Attached() : AttachedDatabase(mixedRowsDatabase(kRows)) {}
};

// Peak resident memory of the process in MB (VmHWM); resetPeak() starts a new peak where the
// kernel allows it.
void resetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        // The text sits in the stream's buffer until fclose flushes it to the kernel.
        std::fputs("5", f);
        std::fclose(f);
    }
}
double peakMegabytes() {
    // Stays 0 when the status file can't be opened or has no such line.
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
        std::fclose(f);
    }
    return kb / 1024;
}

// The system's listing: header with title, silver column header, one 17-pixel line per row,
// footer with a rule, issue date and page number.
void buildListing(report::Report& r, db::Dataset& dataset) {
    using namespace report;
    r.page().setUnits(Units::Pixels);
    // The report is handed a pointer, so the dataset has to outlive the printing; the caller
    // declares its query before its report.
    r.setDataset(&dataset);
    r.pageHeader().setHeight(66);
    auto& title = r.pageHeader().add<ReportLabel>(QStringLiteral("QRLabel1"));
    title.setCaption(QStringLiteral("Listagem de Materiais"));
    title.setGeometry(0, 40, 300, 22);
    title.setFont(QFont(QStringLiteral("Arial"), 14));
    title.setAlignment(Alignment::Right);
    title.setAlignToBand(true);

    r.columnHeader().setHeight(20);
    r.columnHeader().setColour(QColor(192, 192, 192));
    r.detail().setHeight(17);
    QFont bold = r.baseFont();
    bold.setBold(true);
    // Label and data text are added in pairs with the same width, which keeps each title above its
    // values.
    for (const Column& c : kListing) {
        auto& label = r.columnHeader().addToRight<ReportLabel>(c.width);
        label.setCaption(QString::fromUtf8(c.title));
        label.setFont(bold);
        label.setAlignment(c.right ? Alignment::Right : Alignment::Left);
        auto& text = r.detail().addToRight<ReportDataText>(c.width);
        text.setFieldName(QString::fromLatin1(c.field));
        text.setAlignment(label.alignment());
    }

    r.pageFooter().setHeight(30);
    r.pageFooter().frame().top = true;
    auto& printed = r.pageFooter().add<ReportSystemData>();
    printed.setPrefix(QStringLiteral("Emissão: "));
    printed.setGeometry(393, 8, 200, 17);
    auto& page = r.pageFooter().add<ReportSystemData>();
    page.setKind(ReportSystemData::Kind::PageNumber);
    page.setPrefix(QStringLiteral("Página: "));
    page.setGeometry(0, 8, 100, 17);
    page.setAlignment(Alignment::Right);
    page.setAlignToBand(true);
}

void BM_ReportListing(benchmark::State& state) {
    Attached a;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listing.pdf"));
    // Called after the database is attached, so memory still resident at this point counts in
    // peak_MB, as does the highest point of any iteration.
    resetPeak();
    int pages = 0;
    // Opening the query and building the report are inside the measured time, as they are in the
    // painter's loop.
    for (auto _ : state) {
        db::Query q;
        q.sql().setText(QString::fromLatin1(kSql));
        q.open();
        report::Report r;
        buildListing(r, q);
        pages = r.printToPdf(file);
    }
    state.counters["pages"] = pages;
    // The counter holds the pages of one iteration; the flag multiplies it by the iterations
    // before dividing by time: 186 pages, 10 iterations and 6 s give 310 pages/s.
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["pdf_KB"] = double(QFile(file).size()) / 1024;
}

// The same page by hand: the positions the engine computes, the same drawText calls.
void BM_PainterListing(benchmark::State& state) {
    Attached a;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("painter.pdf"));
    resetPeak();
    int pages = 0;
    for (auto _ : state) {
        db::Query q;
        q.sql().setText(QString::fromLatin1(kSql));
        q.open();
        QPdfWriter writer(file);
        // Zero page margins put the origin at the paper's corner; the 10 mm margin is added by
        // hand to each position below.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&writer);
        const double dpi = writer.logicalDpiY();
        // Device units per screen pixel: 12.5 at 1200 dpi.
        const double px = dpi / 96.0;
        const double margin = 10 * dpi / 25.4;
        const double bandWidth = (210 - 20) * dpi / 25.4;
        // Top margin plus the 277 mm between margins, less the 30-pixel footer: about 1054.7
        // pixels from the top of the sheet.
        const double footerTop = margin + (297 - 20) * dpi / 25.4 - 30 * px;
        const QFont base(QStringLiteral("Arial"), 10);
        QFont bold = base;
        bold.setBold(true);
        const QFont titleFont(QStringLiteral("Arial"), 14);
        const QDateTime now = QDateTime::currentDateTime();
        const QString printed =
            QStringLiteral("Emissão: ") + now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        double lefts[kColumns];
        // Gives 0, 60, 130, 250, 430, 510, 560 and 640. The cast to int loses nothing while the
        // widths are whole numbers.
        for (int c = 0, x = 0; c < kColumns; x += int(kListing[c].width) + 10, ++c) lefts[c] = x;
        // Field positions are looked up once per query, so the row loop needs no search by name.
        int fields[kColumns];
        for (int c = 0; c < kColumns; ++c)
            fields[c] = q.fieldByName(QString::fromLatin1(kListing[c].field)).index();

        double y = 0;
        int page = 0;
        // Starts a page: advances the page number and leaves y at the first row. It also leaves
        // the bold font set, so the row loop sets its own.
        auto header = [&] {
            ++page;
            p.setFont(titleFont);
            p.setPen(Qt::black);
            p.drawText(QRectF(margin + bandWidth - 300 * px, margin + 40 * px, 300 * px, 22 * px),
                       Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                       QStringLiteral("Listagem de Materiais"));
            y = margin + 66 * px;
            p.fillRect(QRectF(margin, y, bandWidth, 20 * px), QColor(192, 192, 192));
            p.setFont(bold);
            for (int c = 0; c < kColumns; ++c)
                p.drawText(
                    QRectF(margin + lefts[c] * px, y, kListing[c].width * px, 20 * px),
                    (kListing[c].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine,
                    QString::fromUtf8(kListing[c].title));
            y += 20 * px;
        };
        // Prints the current page number, so it has to run before header() advances it.
        auto footer = [&] {
            p.setPen(QPen(Qt::black, px, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(margin, footerTop), QPointF(margin + bandWidth, footerTop));
            p.setFont(base);
            p.drawText(QRectF(margin + 393 * px, footerTop + 8 * px, 200 * px, 17 * px),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, printed);
            p.drawText(QRectF(margin + bandWidth - 100 * px, footerTop + 8 * px, 100 * px, 17 * px),
                       Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                       QStringLiteral("Página: %1").arg(page));
        };
        // Drawn before the loop, so an empty result still gives one page with header and footer.
        header();
        for (q.first(); !q.eof(); q.next()) {
            // A row goes on the page only if it fits whole above the footer. Rows start near 123.8
            // pixels, so 54 of 17 pixels fit, and 10,000 rows take 186 pages.
            if (y + 17 * px > footerTop) {
                footer();
                writer.newPage();
                header();
            }
            p.setFont(base);
            p.setPen(Qt::black);
            for (int c = 0; c < kColumns; ++c)
                p.drawText(
                    QRectF(margin + lefts[c] * px, y, kListing[c].width * px, 17 * px),
                    (kListing[c].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine,
                    q.field(fields[c]).displayText());
            y += 17 * px;
        }
        // The loop writes a footer only when it breaks a page, so the last page gets its own here.
        footer();
        p.end();
        pages = page;
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["pdf_KB"] = double(QFile(file).size()) / 1024;
}

BENCHMARK(BM_PainterListing)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ReportListing)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object is built, which is when Qt picks its platform
    // plugin; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    mixedRowsDatabase(kRows);
    // The benchmark names are passed as strings and have to match the functions registered above.
    return runWithRatios(argc, argv,
                         {{"10,000-row listing to PDF, engine against hand-painted", "BM_ReportListing",
                           "BM_PainterListing", 1.5}});
}
