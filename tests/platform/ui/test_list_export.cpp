/*
 * Exports a small grid as clipboard text, HTML, workbook and CSV, then reads the result back to
 * check values, formats, quoting and row order. The fixture fills a table, opens a query on it and
 * shows it in a view; tests wrap that view in a GridRows and pass it to exportList or
 * clipboardList, or copy from the view itself. Number and date settings are global, so the fixture
 * saves, resets and restores them. A test calls show() before using the view or query; the
 * long-list fixture does so in its set-up. Cancelled and failed exports must leave the folder
 * unchanged.
 */
#include "platform/db/DataSource.h"
#include "platform/db/DbFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExportCommand.h"
#include "platform/ui/GridView.h"
#include "platform/ui/ListExport.h"
#include "platform/ui/XlsxWriter.h"
#include "support/FileSizeLimit.h"
#include "support/WorkbookReader.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <ostream>

using namespace ui;
using testsupport::Workbook;

// Sits in Qt's namespace so that GoogleTest finds it by argument-dependent lookup and prints a
// QString in a failed comparison as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Handling one event can post another, so a single pass may leave layout or repaint work waiting.
// Five passes let such follow-ups run before a test looks at the view.
void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Holds a tab, double quotes and a line feed in one value: the characters that collide with a cell
// separator, a quoting mark and a row end.
const char* const kTricky = "Tab\there \"aspas\"\nquebra";

// Orders with a text, a number shown with a pattern and a date (one with a time), in a table view
// whose code column is hidden.
class ListExportTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // The copy has to be taken before the reset on the next line, or TearDown would put back
        // the defaults instead of the earlier settings.
        saved = db::formatSettings();
        db::formatSettings() = db::FormatSettings();
        exec(
            R"(CREATE TABLE "KELMO.PEDIDO"(ID INTEGER PRIMARY KEY, NOME VARCHAR2(60), VALOR NUMBER, DATA DATE))");
        // Dates are stored as day numbers with the time as a fraction: .6041666667 of a day times
        // 24 is 14.5 hours, hence 14:30:00 in the outputs. The third row pairs a formula-like text
        // with a null date.
        exec(("INSERT INTO \"KELMO.PEDIDO\" VALUES (1, 'Parafuso', 1234.5, 45356), (2, '" +
              QString::fromUtf8(kTricky).toStdString() +
              "', 0.25, 45357.6041666667), (3, '=SOMA(A1)', -7, NULL)")
                 .c_str());
        // The handler captures this fixture, so TearDown has to clear it before the object goes
        // away. Messages gather in reported, where a test can assert that nothing was raised
        // behind its back.
        Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { reported << exceptionMessage(e); });
    }
    void TearDown() override {
        // The widgets go first, while the source and query they show still exist; then the source
        // is detached, and the query can be freed with nothing pointing at it.
        host.reset();
        Application::instance().setExceptionHandler({});
        source.setDataSet(nullptr);
        orders.reset();
        db::formatSettings() = saved;
        DbFixture::TearDown();
    }

    // Builds query, source and view in that order and returns with the widget laid out, so row
    // rectangles can be clicked. ORDER BY ID fixes the row positions the tests rely on.
    GridTableView& show(const QString& table = QStringLiteral("KELMO.PEDIDO")) {
        orders = query({"SELECT ID, NOME, VALOR, DATA FROM " + table + " ORDER BY ID"});
        orders->open();
        orders->fieldByName("VALOR").setDisplayFormat("###,##0.00");
        source.setDataSet(orders.get());
        auto* control = new GridControl;
        view = new GridTableView(control);
        host.reset(control);
        // Hidden, yet still part of the view: this column must be missing from the outputs, while
        // it keeps index 0 and leaves Nome at index 1.
        view->addColumn("ID", "Código").setVisible(false);
        view->addColumn("NOME", "Nome", 200);
        view->addColumn("VALOR", "Valor", 80);
        view->addColumn("DATA", "Data", 90);
        view->setDataSource(&source);
        host->resize(640, 300);
        host->show();
        settle();
        return *view;
    }

    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Hidden files are listed too, so a temporary file with a dotted name would also show up as a
    // leftover.
    QStringList filesInFolder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Takes a row counted from 0, whereas recNo() counts from 1. It aims at column 1 because
    // column 0 is hidden and has no area to click.
    void clickRow(int row, Qt::KeyboardModifiers mods = {}) {
        const QModelIndex at = view->model()->index(row, 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(at).center());
        settle();
    }

    db::FormatSettings saved;
    std::unique_ptr<db::Query> orders;
    db::DataSource source;
    std::unique_ptr<QWidget> host;
    // Points into the control that host owns, so it is usable from show() until host is reset.
    GridTableView* view = nullptr;
    QStringList reported;
};

// ---------------------------------------------------------------- clipboard

TEST_F(ListExportTest, CtrlCCopiesTheSelectedRowsAsTheGridShowsThemAsTextAndHtml) {
    show().setMultiSelect(true);
    clickRow(0);
    clickRow(1, Qt::ControlModifier);
    ASSERT_EQ(orders->recNo(), 2);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);

    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // Rows end in CR LF, while the line feed inside the second name stays a bare LF within quotes.
    // Quotes in the value are doubled, and the plain cells go unquoted.
    EXPECT_EQ(copied->text(),
              QString::fromUtf8("Nome\tValor\tData\r\n"
                                "Parafuso\t1.234,50\t05/03/2024\r\n"
                                "\"Tab\there \"\"aspas\"\"\nquebra\"\t0,25\t06/03/2024 14:30:00\r\n"));
    // A line break inside a value becomes a br with a same-cell style, since a spreadsheet would
    // otherwise split the pasted cell into two rows. The tab needs no treatment here, as cells are
    // separated by tags.
    EXPECT_EQ(copied->html(),
              QString::fromUtf8(
                  "<html><head><meta charset=\"utf-8\"></head><body><table>\n"
                  "<tr><th>Nome</th><th>Valor</th><th>Data</th></tr>\n"
                  "<tr><td>Parafuso</td><td>1.234,50</td><td>05/03/2024</td></tr>\n"
                  "<tr><td>Tab\there &quot;aspas&quot;<br style=\"mso-data-placement:same-cell\">quebra</td>"
                  "<td>0,25</td><td>06/03/2024 14:30:00</td></tr>\n"
                  "</table></body></html>"));
    EXPECT_TRUE(reported.isEmpty()) << reported.join("; ").toStdString();
}

TEST_F(ListExportTest, WithOneRowSelectedCtrlCCopiesTheCurrentRowAndMarksAFormulaLikeTextAsText) {
    show();
    clickRow(2);
    clickRow(0, Qt::ControlModifier);  // a grid without multi-select keeps one row
    clickRow(2);
    view->copySelectedRows();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    // Plain text has no cell formats, so an apostrophe in front marks the value as text. The null
    // date gives an empty cell, but the tab before it stays, keeping three columns.
    EXPECT_EQ(copied->text(), "Nome\tValor\tData\r\n'=SOMA(A1)\t-7,00\t\r\n");
    // The HTML marks the same value with a text number format instead, so its content carries no
    // apostrophe.
    EXPECT_TRUE(copied->html().contains(
        "<td style=\"mso-number-format:'\\@'\">=SOMA(A1)</td><td>-7,00</td><td></td>"))
        << copied->html().toStdString();
}

// ---------------------------------------------------------------- workbook

TEST_F(ListExportTest, AWorkbookKeepsNumbersAndDatesWithTheGridsFormatsAndFormulaLikeTextsAsText) {
    show();
    GridRows rows(*view, GridRows::Which::All);
    ASSERT_TRUE(exportList(rows, file("pedidos.xlsx"), ExportFormat::Xlsx));
    const Workbook book(file("pedidos.xlsx"));

    // Three visible columns, and one header row plus three records.
    EXPECT_EQ(book.dimension, "A1:C4");
    EXPECT_EQ(book.frozenPane, "1");
    ASSERT_EQ(book.widths.size(), 3u);
    // 200 pixels give about 28.57 characters and 90 give about 12.86; the tolerance leaves room
    // for widths rounded to a 256th of a character.
    EXPECT_NEAR(book.widths[0], 200 / 7.0, 1 / 256.0);  // the grid's pixels, 7 to a character
    EXPECT_NEAR(book.widths[2], 90 / 7.0, 1 / 256.0);
    for (const char* ref : {"A1", "B1", "C1"}) {
        EXPECT_EQ(book.cell(ref).type, "inlineStr") << ref;
        EXPECT_TRUE(book.bold(ref)) << ref;
    }
    EXPECT_EQ(book.cell("A1").value, "Nome");
    EXPECT_EQ(book.cell("C1").value, "Data");
    EXPECT_FALSE(book.bold("A2"));

    EXPECT_EQ(book.cell("A2").value, "Parafuso");
    // An empty type means the cell names none, which the workbook format reads as a number. Dates
    // are numbers as well, told apart by their format alone.
    EXPECT_EQ(book.cell("B2").type, "");
    EXPECT_EQ(book.cell("B2").value.toDouble(), 1234.5);
    EXPECT_EQ(book.format("B2"), "###,##0.00");
    EXPECT_EQ(book.cell("C2").type, "");
    EXPECT_EQ(book.cell("C2").value.toDouble(), 45356);  // 5 March 2024
    EXPECT_EQ(book.format("C2"), "dd/mm/yyyy");

    EXPECT_EQ(book.cell("A3").value, QString::fromUtf8(kTricky));
    // The stored fraction is cut at ten decimals, so it differs from 14.5/24 by some 3e-11 of a
    // day; an exact comparison would fail.
    EXPECT_NEAR(book.cell("C3").value.toDouble(), 45357 + 14.5 / 24, 1e-9);
    EXPECT_EQ(book.format("C3"), "dd/mm/yyyy hh:mm:ss");

    EXPECT_EQ(book.cell("A4").type, "inlineStr");
    EXPECT_EQ(book.cell("A4").value, "=SOMA(A1)");
    EXPECT_EQ(book.format("A4"), "builtin 49");  // text: never evaluated, not even when edited
    // Ordinary text keeps the general format; the text format is kept for values that could be
    // read as formulas.
    EXPECT_EQ(book.format("A2"), "builtin 0");
    EXPECT_EQ(book.cell("B4").value.toDouble(), -7);
    EXPECT_EQ(book.cell("C4").type, "(none)");  // no date
}

TEST(WorkbookFormats, DisplayPatternsBecomeTheWorkbooksFormats) {
    // A null number or date means the pattern is not tried with that function. Among the rewrites,
    // minutes turn from nn into mm, milliseconds from zzz into 000, single-quoted text becomes
    // double-quoted, and loose letters such as kg get a backslash each.
    const struct {
        const char* pattern;
        const char* number;
        const char* date;
    } cases[] = {
        {"###,##0.00", "###,##0.00", nullptr},
        {" ,0.00;- ,0.00", " #,0.00;- #,0.00", nullptr},  // Delphi's comma anywhere: thousands
        {"0.000", "0.000", nullptr},
        {"'R$ '#,##0.00", "\"R$ \"#,##0.00", nullptr},
        {"0.0E+00 kg", "0.0E+00 \\k\\g", nullptr},
        {"dd/mm/yyyy hh:nn", nullptr, "dd/mm/yyyy hh:mm"},
        {"d/m/yy h:nn:ss.zzz am/pm", nullptr, "d/m/yy h:mm:ss.000 AM/PM"},
        {"ddddd t", nullptr, "dd/mm/yyyy hh:mm"},
        {"\"Dia\" dd", nullptr, "\"Dia\" dd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        if (c.number) {
            EXPECT_EQ(xlsx::numberFormat(QString::fromUtf8(c.pattern)), c.number);
        }
        if (c.date) {
            EXPECT_EQ(xlsx::dateFormat(QString::fromUtf8(c.pattern)), c.date);
        }
    }
}

// ---------------------------------------------------------------- CSV

TEST_F(ListExportTest, CsvIsUtf8WithAByteOrderMarkQuotedAsRfc4180WithTheSeparatorOfTheDecimalComma) {
    // A decimal comma makes the separator a semicolon, a decimal point makes it a comma. In the
    // second case 1,234.50 contains the separator and so must be quoted, while 1.234,50 in the
    // first needs no quotes. A hex escape swallows any hex digits after it, so the header can
    // follow the mark directly just because it starts with N.
    const struct {
        QChar decimal, thousands;
        const char* bytes;
    } cases[] = {
        {',', '.',
         "\xEF\xBB\xBFNome;Valor;Data\r\n"
         "Parafuso;1.234,50;05/03/2024\r\n"
         "\"Tab\there \"\"aspas\"\"\nquebra\";0,25;06/03/2024 14:30:00\r\n"
         "'=SOMA(A1);-7,00;\r\n"},
        {'.', ',',
         "\xEF\xBB\xBFNome,Valor,Data\r\n"
         "Parafuso,\"1,234.50\",05/03/2024\r\n"
         "\"Tab\there \"\"aspas\"\"\nquebra\",0.25,06/03/2024 14:30:00\r\n"
         "'=SOMA(A1),-7.00,\r\n"},
    };
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The settings change after the view is open, so the export must use those in force when
        // it runs. The second pass also writes over the file of the first.
        db::formatSettings().decimalSeparator = c.decimal;
        db::formatSettings().thousandSeparator = c.thousands;
        GridRows rows(*view, GridRows::Which::All);
        ASSERT_TRUE(exportList(rows, file("pedidos.csv"), ExportFormat::Csv));
        QFile csv(file("pedidos.csv"));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        EXPECT_EQ(csv.readAll(), QByteArray(c.bytes));
    }
}

// ---------------------------------------------------------------- formulas

// Every text that a spreadsheet would read as a formula goes out as text in the four outputs, by what
// the value holds: also a text stored in a column typed as a number; a number, negative or not, stays
// a number.
TEST_F(ListExportTest, AFormulaLikeTextGoesOutAsTextInEveryOutputWhateverItsColumnsType) {
    // The tail 1+1 added to each lead matters: a bare -1 would be a number in the VALOR column,
    // while -1+1 can only be text.
    const char* leads[] = {"=", "+", "-", "@", "\t", "\r"};
    QString inserts;
    int id = 10;
    for (const char* lead : leads) {
        const QString text = QString::fromLatin1(lead) + QStringLiteral("1+1");
        // The marker %2 occurs twice and one arg() call fills both, putting the same text in NOME
        // and VALOR.
        inserts +=
            QStringLiteral("INSERT INTO \"KELMO.PEDIDO\" VALUES (%1, '%2', '%2', NULL);").arg(id++).arg(text);
    }
    // Clearing the fixture's records makes the positions predictable: the six texts fill workbook
    // rows 2 to 7 and Prego row 8, after the header.
    exec(("DELETE FROM \"KELMO.PEDIDO\"; " + inserts.toStdString() +
          "INSERT INTO \"KELMO.PEDIDO\" VALUES (20, 'Prego', -3, NULL);")
             .c_str());
    show();
    orders->fieldByName("VALOR").setDisplayFormat(QString());  // a pattern takes numbers only
    GridRows all(*view, GridRows::Which::All);
    ASSERT_TRUE(exportList(all, file("f.csv"), ExportFormat::Csv));
    GridRows again(*view, GridRows::Which::All);
    ASSERT_TRUE(exportList(again, file("f.xlsx"), ExportFormat::Xlsx));
    GridRows copied(*view, GridRows::Which::All);
    const ClipboardList clip = clipboardList(copied);
    QFile csvFile(file("f.csv"));
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(csvFile.readAll());
    const Workbook book(file("f.xlsx"));

    int row = 2;
    for (const char* lead : leads) {
        const QString text = QString::fromLatin1(lead) + QStringLiteral("1+1");
        SCOPED_TRACE(text.toStdString());
        for (const char* column : {"A", "B"}) {  // the text column, the number-typed one
            const QString ref = QString::fromLatin1(column) + QString::number(row);
            EXPECT_EQ(book.cell(ref).type, "inlineStr") << ref.toStdString();
            EXPECT_EQ(book.format(ref), "builtin 49") << ref.toStdString();
        }
        const QString guarded = QLatin1Char('\'') + text;
        // The apostrophe goes inside the quotes. A carriage return forces quoting in CSV but a tab
        // does not, as the separator here is a semicolon; the clipboard text below quotes for
        // both, since a tab separates its cells.
        const QString csvText =
            text.contains(QLatin1Char('\r')) ? QLatin1Char('"') + guarded + QLatin1Char('"') : guarded;
        EXPECT_TRUE(csv.contains(csvText + QLatin1Char(';') + csvText + QLatin1Char(';')));
        const QString clipText = text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\r'))
                                     ? QLatin1Char('"') + guarded + QLatin1Char('"')
                                     : guarded;
        EXPECT_TRUE(clip.text.contains(clipText + QLatin1Char('\t') + clipText + QLatin1Char('\t')));
        QString html = text.toHtmlEscaped();
        html.replace(QLatin1String("\r"), QLatin1String("<br style=\"mso-data-placement:same-cell\">"));
        const QString cell =
            QStringLiteral("<td style=\"mso-number-format:'\\@'\">") + html + QStringLiteral("</td>");
        // Two matches are the NOME and VALOR cells of one record; each lead differs, so other
        // records cannot add to the count.
        EXPECT_EQ(clip.html.count(cell), 2) << clip.html.toStdString();
        ++row;
    }
    EXPECT_EQ(book.cell("B8").value.toDouble(), -3);  // a number stays one
    EXPECT_TRUE(csv.contains(QStringLiteral("Prego;-3;"))) << csv.toStdString();
    EXPECT_TRUE(clip.text.contains(QStringLiteral("Prego\t-3\t")));
    EXPECT_TRUE(clip.html.contains(QStringLiteral("<td>Prego</td><td>-3</td>")));
}

// ---------------------------------------------------------------- long lists, cancel and failure

class LongListExport : public ListExportTest {
protected:
    // Adds a list of 1000 records, longer than what the view reads when shown, so an export has to
    // fetch the rest. VALOR equals ID and DATA is 45000 plus ID, which makes any line's content
    // computable.
    void SetUp() override {
        ListExportTest::SetUp();
        exec(
            R"(CREATE TABLE "KELMO.MUITOS"(ID INTEGER PRIMARY KEY, NOME VARCHAR2(60), VALOR NUMBER, DATA DATE);
                WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
                INSERT INTO "KELMO.MUITOS" SELECT i, 'Item ' || i, i, 45000 + i FROM n)");
        show(QStringLiteral("KELMO.MUITOS"));
    }
    // Skips the three bytes of the byte order mark and drops the empty piece after the last CR LF,
    // leaving the header at index 0 and record n at index n. It suits lists whose texts hold no CR
    // LF. The open is checked with EXPECT because a fatal assertion cannot be used in a function
    // that returns a value.
    QStringList csvLines(const QString& path) const {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split("\r\n");
        lines.removeLast();
        return lines;
    }
};

TEST_F(LongListExport, EveryRowIsExportedReadingTheRestOfTheListOrInTheViewsOrder) {
    ASSERT_FALSE(orders->allRowsRead());
    std::vector<std::pair<int, int>> reports;
    const auto progress = [&](int written, int count) {
        reports.emplace_back(written, count);
        return true;
    };
    {
        // The inner scope ends this GridRows before the query's state is examined below.
        GridRows rows(*view, GridRows::Which::All);
        ASSERT_TRUE(exportList(rows, file("lista.csv"), ExportFormat::Csv, progress));
    }
    QStringList lines = csvLines(file("lista.csv"));
    ASSERT_EQ(lines.size(), 1001);
    // Day 45001 is 355 days before 45356, 5 March 2024, which gives 16 March 2023.
    EXPECT_EQ(lines[1], "Item 1;1,00;16/03/2023");
    EXPECT_EQ(lines[1000], "Item 1000;1.000,00;09/12/2025");
    EXPECT_TRUE(orders->allRowsRead());
    EXPECT_EQ(orders->recNo(), 1);  // the current record stays where it was
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), std::make_pair(256, -1));  // the count is not known while rows remain
    // 1000 is not a multiple of 256, so this shows that a closing report is made after the last
    // partial batch, with the total known by then.
    EXPECT_EQ(reports.back(), std::make_pair(1000, 1000));

    // VALOR and DATA both rise with ID and have no ties, so sorting down reverses the list
    // exactly.
    view->column(2).setSortOrder(SortOrder::Descending);
    GridRows sorted(*view, GridRows::Which::All);
    ASSERT_TRUE(exportList(sorted, file("lista.csv"), ExportFormat::Csv));
    lines = csvLines(file("lista.csv"));
    ASSERT_EQ(lines.size(), 1001);
    EXPECT_EQ(lines[1], "Item 1000;1.000,00;09/12/2025");
    EXPECT_EQ(lines[1000], "Item 1;1,00;16/03/2023");
}

TEST_F(LongListExport, CancellingMidExportLeavesNoFileAndKeepsAnEarlierOne) {
    QFile earlier(file("antes.csv"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("antes");
    earlier.close();
    const QStringList before = filesInFolder();
    const auto openFiles = [] {
        // Counts the process's open descriptors through /proc, so it needs Linux. The System flag
        // keeps entries whose link target is no ordinary file, such as pipes and sockets. The
        // listing's own handle is counted in both readings and cancels out.
        return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    };
    const int openBefore = openFiles();
    for (const auto& [name, format] :
         {std::pair{"lista.xlsx", ExportFormat::Xlsx}, std::pair{"lista.csv", ExportFormat::Csv},
          std::pair{"antes.csv", ExportFormat::Csv}}) {
        SCOPED_TRACE(name);
        int reports = 0;
        GridRows rows(*view, GridRows::Which::All);
        // The first report lets the export go on and the second refuses, so it stops with part of
        // the list already written. A count of exactly two also shows that no report follows a
        // refusal.
        EXPECT_FALSE(exportList(rows, file(name), format,
                                [&](int written, int) { return ++reports < 2 && written < 1000; }));
        EXPECT_EQ(reports, 2);
        EXPECT_EQ(filesInFolder(), before);
        EXPECT_EQ(openFiles(), openBefore);  // the workbook's files of rows are closed too
    }
    // Opening again goes by name, so this reads whatever file now stands there, even if the
    // earlier one had been replaced.
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "antes");
}

// A disk that fills up under the export (here the file-size limit) fails it with the file's error;
// no file is left and an earlier one of the name is kept.
TEST_F(LongListExport, AFullDiskLeavesNoFileAndKeepsAnEarlierOne) {
    QFile earlier(file("antes.csv"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("antes");
    earlier.close();
    const QStringList before = filesInFolder();
    for (const auto& [name, format] :
         {std::pair{"lista.xlsx", ExportFormat::Xlsx}, std::pair{"antes.csv", ExportFormat::Csv}}) {
        SCOPED_TRACE(name);
        GridRows rows(*view, GridRows::Which::All);
        try {
            // A CSV line here takes at least 24 bytes, so 1000 of them far exceed 4096. The limit
            // is scoped to the try block and is gone before the handler and the folder check run.
            const FileSizeLimit full(4096);
            exportList(rows, file(name), format);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("Não foi possível gravar o arquivo " + file(name)))
                << e.what();
        }
        EXPECT_EQ(filesInFolder(), before);
    }
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "antes");
}

TEST_F(ListExportTest, AFileThatCannotBeWrittenRaisesTheErrorAndLeavesNothing) {
    show();
    const QStringList before = filesInFolder();
    for (ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Csv}) {
        GridRows rows(*view, GridRows::Which::All);
        // The parent folder does not exist, and the export must not create it. One path serves
        // both formats, since the format argument picks the output.
        const QString path = file("sem-pasta/lista.xlsx");
        try {
            exportList(rows, path, format);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("Não foi possível gravar o arquivo " + path)) << e.what();
        }
        EXPECT_EQ(filesInFolder(), before);
        EXPECT_FALSE(QDir(file("sem-pasta")).exists());
    }
}

TEST(ExportProgressDialog, ShowsTheRowCountAndAnswersCancelaWithCancel) {
    QWidget parent;
    // Declared after parent, so it is destroyed first, while the dialog under parent still exists.
    const ExportProgress progress = standardExportDialogs().progress(&parent);
    auto* dialog = parent.findChild<QProgressDialog*>("ExportProgress");
    ASSERT_NE(dialog, nullptr);
    // With a count of -1 the total is unknown, and the label gives just the rows written so far.
    EXPECT_TRUE(progress(1256, -1));
    EXPECT_EQ(dialog->labelText(), "Exportando 1.256 linhas...");
    EXPECT_EQ(dialog->findChild<QPushButton*>()->text(), "Cancela");
    dialog->cancel();
    // The cancel is remembered by the dialog, so the next report returns false, which is how
    // exportList learns that it must stop.
    EXPECT_FALSE(progress(1512, 2000));
}

}  // namespace
