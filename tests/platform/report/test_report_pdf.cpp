/*
 * Prints reports to PDF files and reads them back with the pdf helpers to check what landed on the
 * paper. Most tests fill the item table, open a query, build the standard listing, print it, and
 * compare page texts, word boxes or image counts with values computed from the band heights. The
 * query has to outlive the printing, as the report is handed a plain pointer to it. Positions are
 * compared in PDF points, so pixel and millimetre lengths are converted first, and small
 * tolerances absorb rounding and glyph shapes.
 */
#include "ReportFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <stdexcept>

using namespace report;

namespace {

// Points per screen pixel and per millimetre in the PDF.
constexpr double kPtPerPx = 72.0 / 96.0;
// A pixel is 0.75 points and a millimetre about 2.835.
constexpr double kPtPerMm = 72.0 / 25.4;
// The reports here set no margins, so the expected positions rest on a default of 10 mm, about
// 28.35 points.
constexpr double kMarginPt = 10 * kPtPerMm;

// Ids and names of the detail lines of a page, in the order printed ("  42  Item0042").
QVector<QPair<int, int>> detailLines(const QString& page) {
    // With the multiline option "^" matches at each line start, so titles, column headers and
    // footers drop out because they do not begin with a number followed by "Item" and four digits.
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+Item(\\d{4})"),
                                         QRegularExpression::MultilineOption);
    QVector<QPair<int, int>> out;
    for (auto it = line.globalMatch(page); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(1).toInt(), m.captured(2).toInt()});
    }
    return out;
}

class ReportPdf : public ReportFixture {};

TEST_F(ReportPdf, DetailLinesFlowOverPagesBetweenHeadersAndFooterOnEveryPage) {
    const int rows = 130;
    addItems(rows);
    auto q = items("ORDER BY ID DESC");
    // Moves off the first record, so the check after printing can tell a restored position from a
    // simple rewind.
    q->setRecNo(7);
    Report r;
    buildListing(r);
    r.setDataset(q.get());
    const int perPage = rowsPerPage(r);
    // Division rounded up: with 50 lines to a page, 130 rows would give (130 + 49) / 50 = 3 pages.
    // At least three are required so that there is a page between the first and the last.
    const int expectedPages = (rows + perPage - 1) / perPage;
    ASSERT_GE(expectedPages, 3);

    // The dates around the run allow for midnight passing while it prints; the printed date may be
    // either one.
    const QDate before = QDate::currentDate();
    EXPECT_EQ(r.printToPdf(pdfPath()), expectedPages);
    const QDate after = QDate::currentDate();
    EXPECT_EQ(r.pageCount(), expectedPages);
    EXPECT_EQ(q->recNo(), 7) << "the data set is back where it was";

    const QStringList pages = pdf::pageTexts(pdfPath());
    ASSERT_EQ(pages.size(), expectedPages);
    static const QRegularExpression printedAt(
        QStringLiteral("Emissão: (\\d\\d/\\d\\d/\\d{4}) \\d\\d:\\d\\d:\\d\\d"));
    // Runs on across the pages. As the ids go down from 130 to 1 without gaps, it is also the
    // number of rows still to print, which gives the size of the last, shorter page.
    int expectedId = rows;  // the data set's order: descending
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString& text = pages[p];
        const int title = int(text.indexOf(QLatin1String("Listagem de Itens")));
        const int columns = int(text.indexOf(QLatin1String("Codigo")));
        // The title does not match here, since "Itens" has an "n" where "Item" has an "m".
        const int firstLine = int(text.indexOf(QLatin1String("Item")));
        // The line break after the number keeps page 1 from matching "Página: 10".
        const int footer = int(text.indexOf(QStringLiteral("Página: %1\n").arg(p + 1)));
        // indexOf() gives -1 for missing text. With the title known to be present, each of the
        // following comparisons also proves that its own text was found.
        ASSERT_GE(title, 0);
        EXPECT_GT(columns, title);
        EXPECT_GT(firstLine, columns);
        EXPECT_GT(footer, firstLine);
        const auto m = printedAt.match(text);
        ASSERT_TRUE(m.hasMatch());
        const QDate printed = QDate::fromString(m.captured(1), QStringLiteral("dd/MM/yyyy"));
        EXPECT_TRUE(printed == before || printed == after);

        const auto lines = detailLines(text);
        EXPECT_EQ(lines.size(), std::min(perPage, expectedId));
        for (const auto& [id, nameNumber] : lines) {
            EXPECT_EQ(id, expectedId);
            EXPECT_EQ(nameNumber, expectedId) << "the values of one line come from one record";
            --expectedId;
        }
    }
    // Zero means that every row was printed once, with none skipped at a page break.
    EXPECT_EQ(expectedId, 0);
}

// `dataset` is a function because the query can only be made once the fixture has its database and
// table. It may return null, and `activeAfter` then goes unchecked.
struct NoRowsCase {
    const char* name;
    std::function<std::unique_ptr<db::Query>(ReportFixture&)> dataset;
    int expectedLines;
    bool activeAfter;
};

class ReportWithoutRows : public ReportFixture, public ::testing::WithParamInterface<NoRowsCase> {};

TEST_P(ReportWithoutRows, PrintsOnePageWithHeadersAndFooter) {
    const NoRowsCase& c = GetParam();
    auto q = c.dataset(*this);
    Report r;
    buildListing(r);
    // Passes null in the NoDataSet case, which must still print the headers and the footer.
    r.setDataset(q.get());
    EXPECT_EQ(r.printToPdf(pdfPath()), 1);
    const QStringList pages = pdf::pageTexts(pdfPath());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QLatin1String("Listagem de Itens")));
    EXPECT_TRUE(pages[0].contains(QLatin1String("Codigo")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Página: 1"))) << pages[0].toStdString();
    EXPECT_EQ(detailLines(pages[0]).size(), c.expectedLines);
    if (q) {
        EXPECT_EQ(q->active(), c.activeAfter);
    }
}

// items() returns an open query, so the empty data set must still be open afterwards, while the
// one closed by its case must be closed again although its three rows were printed.
INSTANTIATE_TEST_SUITE_P(
    ReportPdf, ReportWithoutRows,
    ::testing::Values(NoRowsCase{"NoDataSet", [](ReportFixture&) { return std::unique_ptr<db::Query>(); }, 0,
                                 false},
                      NoRowsCase{"EmptyDataSet", [](ReportFixture& f) { return f.items(); }, 0, true},
                      // A closed data set is opened for the run and closed again.
                      NoRowsCase{"ClosedDataSet",
                                 [](ReportFixture& f) {
                                     f.addItems(3);
                                     auto q = f.items();
                                     q->close();
                                     return q;
                                 },
                                 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Memo texts made of words that name their row and place ("r03w017"), so that the PDF shows
// whether each word printed once, in order, and where.
class StretchingMemo : public ReportFixture {
protected:
    // Numbers are padded with zeros: words(3, 2) gives "r03w0001 r03w0002". The pattern in
    // expectAllWordsInOrder() expects exactly these widths, so rows must stay below 100 and words
    // below 10000.
    QString words(int row, int count) const {
        QStringList out;
        for (int w = 1; w <= count; ++w)
            out << QStringLiteral("r%1w%2").arg(row, 2, 10, QLatin1Char('0')).arg(w, 4, 10, QLatin1Char('0'));
        return out.join(QLatin1Char(' '));
    }
    // Gives item `row` (1..n) `wordsPerRow(row)` words in OBS.
    void setWords(int n, const std::function<int(int)>& wordsPerRow) {
        // An UPDATE changes existing rows only, so addItems() has to run first. The words contain
        // neither quotes nor percent signs, so they fit into the SQL literal and do not disturb
        // the second arg().
        for (int row = 1; row <= n; ++row) {
            const QByteArray sql = QStringLiteral(R"(UPDATE "KELMO.ITEM" SET OBS = '%1' WHERE ID = %2)")
                                       .arg(words(row, wordsPerRow(row)))
                                       .arg(row)
                                       .toUtf8();
            exec(sql.constData());
        }
    }
    // The listing with the memo beside the name, 200 pixels wide and 17 high like the line.
    void SetUp() override {
        ReportFixture::SetUp();
        // A skip in the base SetUp() returns from that function alone; without this check the
        // set-up would go on after it.
        if (IsSkipped()) return;
        report = std::make_unique<Report>();
        buildListing(*report);
        auto& memo = report->detail().add<ReportMemo>(QStringLiteral("OBS"));
        memo.setFieldName(QStringLiteral("OBS"));
        // The name column ends at 130 + 120 = 250, which leaves a gap of 10 pixels.
        memo.setGeometry(260, 0, 200, 17);
    }
    // The query lives for this call, so a second printout goes through print() again and reads the
    // texts written since the first.
    int print() {
        auto q = items();
        report->setDataset(q.get());
        // The footer's upper edge, measured from the top of the sheet: on portrait A4 about 841.89
        // - 28.35 - 22.5 = 791 points. expectAllWordsInOrder() relies on it, so print() must come
        // first.
        footerTopPt = layoutPageHeightPt(*report) - kMarginPt - 30 * kPtPerPx;
        return report->printToPdf(pdfPath());
    }
    static double layoutPageHeightPt(const Report& r) { return r.page().sheetSizeMm().height() * kPtPerMm; }

    // Checks every word of every row printed once, in order, inside the page body, with each
    // row's lines below the previous row's; only words from `fromPt` to `toPt` across count.
    void expectAllWordsInOrder(int n, const std::function<int(int)>& wordsPerRow, double fromPt = 0,
                               double toPt = 1e9) {
        const pdf::Layout layout = pdf::layout(pdfPath());
        static const QRegularExpression token(QStringLiteral("^r(\\d\\d)w(\\d{4})$"));
        // Row and number of the next word expected. With two words to a row, r01w0002 leaves word
        // at 3, and the loop below moves on to row 2, word 1; rows without words are passed over
        // the same way.
        int row = 1, word = 1;
        double previousBottom = 0;
        int previousPage = 0;
        for (const pdf::Word& w : layout.words) {
            const auto m = token.match(w.text);
            // Skips titles, names and numbers, and words of another column. The range includes
            // `fromPt` but not `toPt`, so two columns sharing a border do not both claim a word.
            if (!m.hasMatch() || w.xMin < fromPt || w.xMin >= toPt) continue;
            while (row <= n && word > wordsPerRow(row)) ++row, word = 1;
            // A failed ASSERT leaves this helper, not the test that called it.
            ASSERT_LE(row, n) << "extra word " << w.text.toStdString();
            ASSERT_EQ(m.captured(1).toInt(), row) << w.text.toStdString();
            ASSERT_EQ(m.captured(2).toInt(), word) << w.text.toStdString();
            EXPECT_LE(w.yMax, footerTopPt + 0.5) << w.text.toStdString() << " runs into the footer";
            // Compared just for a row's first word, because words beside each other share a line,
            // and just within a page, because heights start again at the top of the next one.
            if (w.page == previousPage && word == 1) {
                // The first line of a row starts below the last line of the previous row.
                EXPECT_GE(w.yMin, previousBottom - 0.5) << w.text.toStdString();
            }
            previousBottom = w.yMax;
            previousPage = w.page;
            ++word;
        }
        while (row <= n && word > wordsPerRow(row)) ++row, word = 1;
        // After the last word the loop steps past the final row, so anything but n + 1 names the
        // row where words are missing.
        EXPECT_EQ(row, n + 1) << "words missing from row " << row;
    }

    double footerTopPt = 0;
    std::unique_ptr<Report> report;
};

TEST_F(StretchingMemo, GrowsItsBandSoLongTextsTakeMorePages) {
    const int n = 40;
    addItems(n);
    auto few = [](int) { return 2; };
    setWords(n, few);
    // Forty lines of 17 pixels take 680 pixels, which fit on one page as long as two words need no
    // second line in the memo.
    const int shortPages = print();
    expectAllWordsInOrder(n, few);

    // The remainder is taken first, so the rows get between 10 words (row 7) and 64 (row 6), and
    // neighbouring bands grow by different amounts.
    auto many = [](int row) { return 10 + row % 7 * 9; };
    setWords(n, many);
    // Prints the same report again to the same path, so the first file had to be checked before
    // this.
    const int longPages = print();
    EXPECT_EQ(shortPages, 1);
    EXPECT_GT(longPages, shortPages);
    expectAllWordsInOrder(n, many);
}

TEST_F(StretchingMemo, ATextLongerThanAPageBreaksBetweenLinesAcrossPages) {
    // Row 2 alone needs more than two pages.
    auto count = [](int row) { return row == 2 ? 1500 : 3; };
    addItems(3);
    setWords(3, count);
    // A copy of the memo beside it, tall enough for its text so that it does not stretch: it too
    // prints each part of its text on the page where that part falls.
    auto& copy = report->detail().add<ReportMemo>(QStringLiteral("Copy"));
    copy.setFieldName(QStringLiteral("OBS"));
    // Starts 20 pixels to the right of the first memo, which ends at 260 + 200 = 460. Its height
    // goes far beyond the band's 17 pixels and beyond any page.
    copy.setGeometry(480, 0, 200, 100000);
    const int pages = print();
    EXPECT_GE(pages, 3);
    // 470 pixels is the middle of that gap, so a word's left edge decides which memo it belongs
    // to: about 28.35 + 352.5 = 380.85 points.
    const double copyLeftPt = kMarginPt + 470 * kPtPerPx;  // between the two memos
    // Both memos print the same words, so each column is checked separately; together every word
    // would appear twice.
    expectAllWordsInOrder(3, count, 0, copyLeftPt);
    expectAllWordsInOrder(3, count, copyLeftPt, 1e9);
    const QStringList texts = pdf::pageTexts(pdfPath());
    ASSERT_EQ(texts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(texts[p].contains(QLatin1String("Listagem de Itens"))) << p + 1;
        EXPECT_TRUE(texts[p].contains(QStringLiteral("Página: %1").arg(p + 1))) << p + 1;
    }
}

TEST_F(ReportPdf, OrientationSwitchedBeforePrintingTurnsThePageAndWidensTheBands) {
    addItems(3);
    auto q = items();
    Report r;
    buildListing(r);
    r.setDataset(q.get());
    // The same report is printed in both orientations, so items aligned to the band must be placed
    // anew in each run and not keep their portrait position.
    for (Orientation orientation : {Orientation::Portrait, Orientation::Landscape}) {
        const bool landscape = orientation == Orientation::Landscape;
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        r.page().setOrientation(orientation);
        r.printToPdf(pdfPath());
        const pdf::Layout layout = pdf::layout(pdfPath());
        ASSERT_EQ(layout.pages.size(), 1);
        const double shortSide = 210 * kPtPerMm, longSide = 297 * kPtPerMm;
        EXPECT_NEAR(layout.pages[0].width, landscape ? longSide : shortSide, 0.5);
        EXPECT_NEAR(layout.pages[0].height, landscape ? shortSide : longSide, 0.5);
        // Items aligned to the band's right edge follow it.
        const double bandRightPt = layout.pages[0].width - kMarginPt;
        // "Itens" is the last word of the title, so its right edge is that of the right-aligned
        // label.
        const auto title = layout.find(QStringLiteral("Itens"));
        ASSERT_EQ(title.size(), 1);
        EXPECT_NEAR(title[0].xMax, bandRightPt, 1.0);
        // The detail line with ID 1 also prints a "1"; the page number is the last one, as the
        // footer comes below the details.
        const auto pageNumber = layout.find(QStringLiteral("1"));
        ASSERT_FALSE(pageNumber.isEmpty());
        EXPECT_NEAR(pageNumber.last().xMax, bandRightPt, 1.0);
    }
}

// `expected` is looked up as one word of the PDF, so it must not contain spaces.
struct TextCase {
    const char* name;
    const char* field;
    const char* fieldFormat;  // display format of the field
    const char* itemFormat;   // display format of the data text
    Alignment alignment;
    const char* expected;
};

class DataTextFormat : public ReportFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DataTextFormat, PrintsTheFormattedValueAlignedInItsRectangle) {
    const TextCase& c = GetParam();
    // In the date column 45292 is 2024-01-01 and .75 is three quarters of a day, hence 18:00 in
    // the time case.
    exec(R"(INSERT INTO "KELMO.ITEM"(ID, NOME, VALOR, DATA) VALUES (7, 'Parafuso', 1234.56, 45292.75))");
    auto q = items();
    q->fieldByName(QString::fromLatin1(c.field)).setDisplayFormat(QString::fromLatin1(c.fieldFormat));
    Report r;
    r.page().setUnits(Units::Pixels);
    r.detail().setHeight(20);
    auto& text = r.detail().add<ReportDataText>();
    text.setFieldName(QString::fromLatin1(c.field));
    text.setDisplayFormat(QString::fromLatin1(c.itemFormat));
    text.setAlignment(c.alignment);
    const double left = 200, width = 150;
    text.setGeometry(left, 0, width, 20);
    r.setDataset(q.get());
    r.printToPdf(pdfPath());

    const auto found = pdf::layout(pdfPath()).find(QString::fromUtf8(c.expected));
    ASSERT_EQ(found.size(), 1);
    // The rectangle runs from 28.35 + 150 = 178.35 to 178.35 + 112.5 = 290.85 points. Each
    // alignment is checked at the edge or centre it fixes, since the other edges depend on the
    // width of the text.
    const double leftPt = kMarginPt + left * kPtPerPx, rightPt = leftPt + width * kPtPerPx;
    switch (c.alignment) {
        case Alignment::Left:
            EXPECT_NEAR(found[0].xMin, leftPt, 1.0);
            break;
        case Alignment::Right:
            EXPECT_NEAR(found[0].xMax, rightPt, 1.0);
            break;
        case Alignment::Centre:
            EXPECT_NEAR((found[0].xMin + found[0].xMax) / 2, (leftPt + rightPt) / 2, 1.0);
            break;
    }
}

// The item's format wins over the field's, and an empty one leaves the field's in force. Patterns
// use "." for decimals and "," for thousands while the printed text has them the other way round:
// 1234.56 under "#,##0" is rounded and prints as "1.235". A number format leaves text as it is.
INSTANTIATE_TEST_SUITE_P(
    ReportPdf, DataTextFormat,
    ::testing::Values(TextCase{"FieldsOwnText", "VALOR", "", "", Alignment::Left, "1234,56"},
                      TextCase{"FieldsDisplayFormat", "VALOR", "0.000", "", Alignment::Right, "1234,560"},
                      TextCase{"ItemFormatOverField", "VALOR", "0.000", "#,##0", Alignment::Centre, "1.235"},
                      TextCase{"ItemNumberFormat", "VALOR", "", "#,##0.00", Alignment::Right, "1.234,56"},
                      TextCase{"FieldsDateFormat", "DATA", "yyyy-mm-dd", "", Alignment::Centre, "2024-01-01"},
                      TextCase{"ItemDateFormat", "DATA", "", "dd/mm/yyyy", Alignment::Left, "01/01/2024"},
                      TextCase{"ItemTimeFormat", "DATA", "", "hh:nn", Alignment::Right, "18:00"},
                      TextCase{"TextIgnoresNumberFormat", "NOME", "", "#,##0", Alignment::Left, "Parafuso"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportPdf, EventsChangeItemsAndLeaveBandsOut) {
    addItems(150);
    auto q = items();
    Report r;
    buildListing(r);
    r.setDataset(q.get());
    auto& logo = r.pageHeader().add<ReportImage>(QStringLiteral("Logo"));
    logo.setGeometry(0, 0, 100, 61);
    QImage placeholder(8, 8, QImage::Format_RGB32);
    placeholder.fill(Qt::red);
    logo.setImage(placeholder);
    auto& hidden = r.detail().add<ReportLabel>(QStringLiteral("Hidden"));
    hidden.setCaption(QStringLiteral("Oculto"));
    hidden.setGeometry(400, 0, 100, 17);
    hidden.setEnabled(false);

    int reportEvents = 0, headerEvents = 0, logoLoads = 0;
    // The tag marks the picture as loaded. Both the report's and the header's event call this, and
    // whichever comes first does the work; later calls return at once.
    auto loadLogo = [&] {
        if (!logo.enabled() || logo.tag() != 0) return;
        logo.setTag(1);
        ++logoLoads;
        QImage company(16, 16, QImage::Format_RGB32);
        company.fill(Qt::blue);
        logo.setImage(company);
    };
    r.beforePrint = [&](Report&) {
        ++reportEvents;
        loadLogo();
    };
    r.pageHeader().beforePrint = [&](ReportBand&, bool&) {
        ++headerEvents;
        loadLogo();
    };
    // Odd items are left out.
    r.detail().beforePrint = [&](ReportBand&, bool& print) {
        // Relies on the data set standing at the record whose band is about to print.
        print = q->fieldByName(QStringLiteral("ID")).asInteger() % 2 == 0;
    };

    const int pages = r.printToPdf(pdfPath());
    const int perPage = rowsPerPage(r);
    // Bands left out take no space, so the 75 even ids fill the pages without gaps: with 50 lines
    // to a page, (75 + 49) / 50 = 2.
    EXPECT_EQ(pages, (75 + perPage - 1) / perPage);
    EXPECT_EQ(reportEvents, 1);
    // The header's event fires for each page, the report's once for each run.
    EXPECT_EQ(headerEvents, pages);
    EXPECT_EQ(logoLoads, 1);
    EXPECT_EQ(pdf::imagesPerPage(pdfPath(), pages), QVector<int>(pages, 1));
    int lines = 0;
    for (const QString& page : pdf::pageTexts(pdfPath())) {
        EXPECT_FALSE(page.contains(QLatin1String("Oculto")));
        for (const auto& [id, name] : detailLines(page)) {
            EXPECT_EQ(id % 2, 0);
            ++lines;
        }
    }
    EXPECT_EQ(lines, 75);

    // A company without a logo empties the picture: no image at all.
    logo.clear();
    // The tag is still 1 after clear(), so the events do not load the picture again and logoLoads
    // stays at 1.
    EXPECT_EQ(r.printToPdf(pdfPath()), pages);
    EXPECT_EQ(reportEvents, 2);
    EXPECT_EQ(logoLoads, 1);
    EXPECT_EQ(pdf::imagesPerPage(pdfPath(), pages), QVector<int>(pages, 0));
}

// `spoil` breaks a finished listing just before it is printed, and `messagePart` is the text that
// the error must contain.
struct FailureCase {
    const char* name;
    std::function<void(Report&)> spoil;
    const char* messagePart;
    bool inFolder;  // the output goes to an existing folder
};

class ReportFailure : public ReportFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReportFailure, RaisesAClearErrorAndLeavesNoFile) {
    const FailureCase& c = GetParam();
    addItems(5);
    auto q = items();
    Report r;
    buildListing(r);
    r.setDataset(q.get());
    c.spoil(r);
    // The folder "missing" is not created, so the file cannot be opened for writing there.
    const QString file = c.inFolder ? pdfPath() : dir.filePath(QStringLiteral("missing/out.pdf"));
    try {
        r.printToPdf(file);
        // FAIL() records the failure and returns from the test; it throws nothing that the handler
        // below would catch.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.messagePart))) << e.what();
    }
    // Holds for errors raised during the run too, not just for a path that could not be opened.
    EXPECT_FALSE(QFile::exists(file));
}

// The field name "NADA" is not in the query and must be named in the message. A header as high as
// the usable area leaves nothing for a detail line. The text of an exception thrown by an event
// has to reach the caller, and the last case spoils nothing because its path alone causes the
// error.
INSTANTIATE_TEST_SUITE_P(
    ReportPdf, ReportFailure,
    ::testing::Values(
        FailureCase{"UnknownField",
                    [](Report& r) {
                        r.item<ReportDataText>(QStringLiteral("NOME")).setFieldName(QStringLiteral("NADA"));
                    },
                    "NADA", true},
        FailureCase{"NoRoomForDetails", [](Report& r) { r.pageHeader().setHeight(r.page().usableHeight()); },
                    "no room", true},
        FailureCase{"EventFails",
                    [](Report& r) {
                        r.detail().beforePrint = [](ReportBand&, bool&) {
                            throw std::runtime_error("falhou");
                        };
                    },
                    "falhou", true},
        FailureCase{"UnwritableFile", [](Report&) {}, "cannot", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
