/*
 * Checks a report built from a grid: which columns it takes, where they stand, how they are
 * aligned, and what the printed PDF holds. A test fills the tables, opens the query, calls
 * makeGrid() and then build(), which hands the grid to CriaRelatorio; that adds one header label
 * and one detail text per printed column. The test then inspects the two bands, or prints to a
 * temporary file and reads its words and pictures back. One test also counts how often the logo is
 * read, through a driver that sees the statements.
 */
#include "framework/U_Listagem5.h"

#include "platform/db/DataSource.h"
#include "platform/report/PdfReader.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GridView.h"
#include "support/HostDatabase.h"
#include "support/WatchingDriver.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

using framework::TF_Listagem5;
using report::Alignment;

namespace {

// Statements run that read the company's logo, counted on the host's connection attached through
// a watching driver to observe what the listing asks the database.
constexpr const char* kLogoCounter = "LOGO_COUNTER";
// Global because the driver's callback captures nothing. The test sets it to 0 just before it
// builds the report, so set-up statements don't count.
int logoReads = 0;

enum class Kind { DataGrid, TableView, BandedView };

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::DataGrid:
            return "data grid";
        case Kind::TableView:
            return "table view";
        case Kind::BandedView:
            return "banded view";
    }
    return "";
}

// `visible` comes last and has a default, so a column written with three values is a shown one.
struct ColumnDef {
    const char* field;
    const char* caption;
    int width;
    bool visible = true;
};

// Employees of company 1 listed from the three kinds of grid.
class Listing : public HostDatabaseTest {
protected:
    // The query only gets its text here. Each test opens it itself, after adding the rows it wants
    // to see.
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        login("ANA");
        run("BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:empresa); END;", {{"empresa", 1.0}});
        query.sql().setText(
            "SELECT CODIGO_FUNCIONARIO, NOME, CARGO, DATA_ADMISSAO FROM KELMO_RH.FUNCIONARIO "
            "ORDER BY CODIGO_FUNCIONARIO");
    }

    // Employee i is hired i days after 1 January 2020, so employee 1 has 02/01/2020, the text a
    // later test looks for in the PDF.
    void addEmployees(int count) {
        for (int i = 1; i <= count; ++i)
            run("INSERT INTO KELMO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CODIGO_EMPRESA, CARGO, "
                "DATA_ADMISSAO) "
                "VALUES (:c, :n, 1, :cargo, :d)",
                {{"c", double(i)},
                 {"n", QStringLiteral("Pessoa %1").arg(i)},
                 {"cargo", QStringLiteral("Cargo%1").arg(i)},
                 {"d", db::makeDateTime(QDate(2020, 1, 1).addDays(i))}});
    }

    // The 40 by 20 size is what the logo test expects to get back from the report. The company's
    // row must already exist, since this is an UPDATE.
    void setLogo(int company) {
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QByteArray bytes;
        QBuffer bmp(&bytes);
        bmp.open(QIODevice::WriteOnly);
        logo.save(&bmp, "BMP");
        run("UPDATE KELMO_FIS.EMPRESA SET LOGOTIPO = :logo WHERE CODIGO_EMPRESA = :empresa",
            {{"logo", bytes}, {"empresa", company}});
    }

    // A grid of the kind over the query with these columns; a banded view puts each hidden
    // column on a hidden band of its own.
    ui::GridBase* makeGrid(Kind kind, const std::vector<ColumnDef>& columns) {
        // Assigning to `grid` destroys the grid made before, so a returned pointer holds only
        // until the next call. Tests that loop over grids create the report inside the loop, after
        // this call, and it is gone before the grid is replaced.
        switch (kind) {
            case Kind::DataGrid:
                grid = std::make_unique<ui::DBGrid>();
                break;
            case Kind::TableView:
                grid = std::make_unique<ui::GridTableView>();
                break;
            case Kind::BandedView:
                grid = std::make_unique<ui::GridBandedTableView>();
                break;
        }
        auto* banded = dynamic_cast<ui::GridBandedTableView*>(grid.get());
        const int shown = banded ? banded->addBand("Dados") : -1;
        for (const ColumnDef& c : columns) {
            ui::GridColumn& column = grid->addColumn(c.field, c.caption, c.width);
            if (banded && !c.visible) {
                // The column keeps its own visible flag and only its band is hidden, so a banded
                // view is tested on the band. Hiding the column itself is a separate case.
                const int band = banded->addBand("Oculta");
                column.setBand(band);
                banded->setBandVisible(band, false);
            } else {
                if (banded) column.setBand(shown);
                column.setVisible(c.visible);
            }
        }
        grid->setDataSource(&source);
        return grid.get();
    }

    // CriaRelatorio is overloaded by grid class, and the casts are unchecked: `kind` must be the
    // one last given to makeGrid().
    void build(TF_Listagem5& listing, Kind kind) {
        switch (kind) {
            case Kind::DataGrid:
                listing.CriaRelatorio(static_cast<ui::DBGrid*>(grid.get()));
                break;
            case Kind::TableView:
                listing.CriaRelatorio(static_cast<ui::GridTableView*>(grid.get()));
                break;
            case Kind::BandedView:
                listing.CriaRelatorio(static_cast<ui::GridBandedTableView*>(grid.get()));
                break;
        }
    }

    static QStringList captions(const TF_Listagem5& listing) {
        QStringList out;
        for (const auto& item : listing.ColumnHeaderBand1->items())
            out << static_cast<const report::ReportLabel&>(*item).caption();
        return out;
    }

    QString pdfText(TF_Listagem5& listing) {
        const QString file = dir.filePath("listagem.pdf");
        listing.printToPdf(file);
        return pdf::pageTexts(file).join("\f");
    }

    // The order of these members matters: they are destroyed from the last up, so the grid goes
    // before the data source it uses, and the source before its query.
    QTemporaryDir dir;
    db::Query query;
    db::DataSource source{&query};
    std::unique_ptr<ui::GridBase> grid;
};

// A macro rather than a function because GTEST_SKIP() returns from the function it stands in;
// inside a helper the test itself would go on.
#define REQUIRE_PDF_TOOLS() \
    if (!pdf::toolsAvailable()) GTEST_SKIP() << "poppler's tools are not installed"

TEST_F(Listing, ColumnsFillThePortraitPageThenTurnItToLandscapeAndTheRestAreLeftOut) {
    REQUIRE_PDF_TOOLS();
    addEmployees(2);
    query.open();
    struct Case {
        const char* name;
        std::vector<ColumnDef> columns;
        report::Orientation orientation;
        QStringList printed;
        std::vector<double> lefts;
    };
    // Each left edge is the previous one plus its width plus a gap of 10: 0, then 0 + 100 + 10 =
    // 110, then 110 + 200 + 10 = 320. A fourth column of 300 at 480 would end at 780, which turns
    // the page. In the last case 500 at 930 would end at 1430 and is skipped without taking up
    // space, so the column of 100 starts at 930 instead.
    const std::vector<Case> cases = {
        {"fits in portrait",
         {{"CODIGO_FUNCIONARIO", "Código", 100}, {"NOME", "Nome", 200}, {"CARGO", "Cargo", 150}},
         report::Orientation::Portrait,
         {"Código", "Nome", "Cargo"},
         {0, 110, 320}},
        {"one column too many",
         {{"CODIGO_FUNCIONARIO", "Código", 100},
          {"NOME", "Nome", 200},
          {"CARGO", "Cargo", 150},
          {"DATA_ADMISSAO", "Admissão", 300}},
         report::Orientation::Landscape,
         {"Código", "Nome", "Cargo", "Admissão"},
         {0, 110, 320, 480}},
        {"too wide even for landscape, a narrower one after it still fits",
         {{"CODIGO_FUNCIONARIO", "Código", 300},
          {"NOME", "Nome", 300},
          {"CARGO", "Cargo", 300},
          {"DATA_ADMISSAO", "Admissão", 500},
          {"NOME", "Outro nome", 100}},
         report::Orientation::Landscape,
         {"Código", "Nome", "Cargo", "Outro nome"},
         {0, 310, 620, 930}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeGrid(Kind::DataGrid, c.columns);
        TF_Listagem5 listing;
        // Read before build(), which moves both labels when it turns the page; afterwards the
        // starting positions could not be known.
        const double emissao = listing.QRLabel5->left();
        const double pagina = listing.QRLabel6->left();
        build(listing, Kind::DataGrid);
        EXPECT_EQ(listing.page().orientation(), c.orientation);
        EXPECT_EQ(captions(listing), c.printed);
        const auto& texts = listing.DetailBand1->items();
        // An ASSERT, because the loop below indexes `lefts` by the number of texts.
        ASSERT_EQ(texts.size(), c.lefts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_DOUBLE_EQ(listing.ColumnHeaderBand1->items()[i]->left(), c.lefts[i]);
            EXPECT_DOUBLE_EQ(texts[i]->left(), c.lefts[i]);
            EXPECT_DOUBLE_EQ(texts[i]->width(), listing.ColumnHeaderBand1->items()[i]->width());
        }
        const double shift = c.orientation == report::Orientation::Landscape ? 328 : 0;
        EXPECT_DOUBLE_EQ(listing.QRLabel5->left(), emissao + shift);
        EXPECT_DOUBLE_EQ(listing.QRLabel6->left(), pagina + shift);

        const QString text = pdfText(listing);
        for (const QString& caption : c.printed) EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
        EXPECT_TRUE(text.contains("Pessoa 2"));
        // Applies only to the case that drops a column. Both its title and employee 1's date must
        // be missing, so a leftover in either band is noticed.
        if (c.printed.size() < int(c.columns.size())) {
            EXPECT_FALSE(text.contains("Admissão"));
            EXPECT_FALSE(text.contains("02/01/2020"));
        }
    }
}

TEST_F(Listing, AHiddenColumnPrintsFromADataGridAndATableViewButNotFromABandedView) {
    addEmployees(1);
    query.open();
    // Nome is the hidden one. Only the banded view leaves it out; the other two kinds print it in
    // spite of the flag.
    const std::vector<ColumnDef> columns = {
        {"CODIGO_FUNCIONARIO", "Código", 80}, {"NOME", "Nome", 150, false}, {"CARGO", "Cargo", 120}};
    const struct {
        Kind kind;
        QStringList printed;
    } cases[] = {
        {Kind::DataGrid, {"Código", "Nome", "Cargo"}},
        {Kind::TableView, {"Código", "Nome", "Cargo"}},
        {Kind::BandedView, {"Código", "Cargo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        makeGrid(c.kind, columns);
        TF_Listagem5 listing;
        build(listing, c.kind);
        EXPECT_EQ(captions(listing), c.printed);
        EXPECT_EQ(listing.dataset(), &query);
    }
    // A column of a shown band that is itself hidden is left out of a banded view too.
    makeGrid(Kind::BandedView, {{"CODIGO_FUNCIONARIO", "Código", 80}, {"NOME", "Nome", 150}});
    grid->column(1).setVisible(false);
    TF_Listagem5 listing;
    build(listing, Kind::BandedView);
    EXPECT_EQ(captions(listing), QStringList{"Código"});
}

TEST_F(Listing, AlignmentFollowsTheFieldTypeAndTheGridKind) {
    // One column of each type is needed, but no rows: no employee is added here, and the field
    // types come from the open query's columns.
    query.sql().setText(
        "SELECT F.CODIGO_FUNCIONARIO, F.NOME, F.DATA_ADMISSAO, E.LOGOTIPO FROM KELMO_RH.FUNCIONARIO F "
        "JOIN KELMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = F.CODIGO_EMPRESA");
    query.open();
    const std::vector<ColumnDef> columns = {{"CODIGO_FUNCIONARIO", "Código", 80},
                                            {"NOME", "Nome", 150},
                                            {"DATA_ADMISSAO", "Admissão", 100},
                                            {"LOGOTIPO", "Logotipo", 60}};
    const struct {
        Kind kind;
        std::vector<Alignment> expected;  // number, string, date, picture
    } cases[] = {
        {Kind::DataGrid, {Alignment::Right, Alignment::Left, Alignment::Left, Alignment::Left}},
        {Kind::TableView, {Alignment::Right, Alignment::Right, Alignment::Right, Alignment::Left}},
        {Kind::BandedView, {Alignment::Right, Alignment::Right, Alignment::Right, Alignment::Left}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        makeGrid(c.kind, columns);
        TF_Listagem5 listing;
        build(listing, c.kind);
        ASSERT_EQ(listing.DetailBand1->items().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(columns[i].field);
            const auto& label =
                static_cast<const report::ReportLabel&>(*listing.ColumnHeaderBand1->items()[i]);
            const auto& text = static_cast<const report::ReportDataText&>(*listing.DetailBand1->items()[i]);
            EXPECT_EQ(label.alignment(), c.expected[i]);
            EXPECT_EQ(text.alignment(), c.expected[i]);
            EXPECT_EQ(text.fieldName(), columns[i].field);
            EXPECT_TRUE(label.font().bold());
            EXPECT_TRUE(label.transparent());
            // With automatic sizing off, a label keeps its column's width, and within that width
            // left and right alignment differ.
            EXPECT_FALSE(label.autoSize());
            EXPECT_FALSE(text.autoSize());
        }
    }
}

TEST_F(Listing, AStringColumnPrintsAtTheLeftFromADataGridAndAtTheRightFromAView) {
    REQUIRE_PDF_TOOLS();
    addEmployees(1);
    query.open();
    const std::vector<ColumnDef> columns = {{"CODIGO_FUNCIONARIO", "Código", 100}, {"NOME", "Nome", 300}};
    // The page's left margin is 10 mm; a screen pixel is 3/4 of a point.
    const double marginPt = 10 / 25.4 * 72;
    // The second column starts at 100 + 10 = 110 pixels and ends at 110 + 300 = 410. With the
    // margin of about 28.3 points that makes 28.3 + 82.5 = 110.8 for the left edge and 28.3 +
    // 307.5 = 335.8 for the right one.
    const double columnLeftPt = marginPt + 110 * 0.75;
    const double columnRightPt = marginPt + 410 * 0.75;
    for (Kind kind : {Kind::DataGrid, Kind::TableView}) {
        SCOPED_TRACE(kindName(kind));
        makeGrid(kind, columns);
        TF_Listagem5 listing;
        build(listing, kind);
        const QString file = dir.filePath("alinhamento.pdf");
        listing.printToPdf(file);
        const QVector<pdf::Word> words = pdf::layout(file).find("Pessoa");
        // One employee gives exactly one match, which makes words[0] below the right word to
        // measure.
        ASSERT_EQ(words.size(), 1);
        if (kind == Kind::DataGrid) {
            EXPECT_NEAR(words[0].xMin, columnLeftPt, 3);
        } else {  // "Pessoa 1" ends at the column's right edge
            // The column is 225 points wide, so a start more than 150 points in rules out left
            // alignment. The right edge is a strict limit because the 1 still follows the word
            // found.
            EXPECT_GT(words[0].xMin, columnLeftPt + 150);
            EXPECT_LT(words[0].xMax, columnRightPt);
        }
    }
}

// No employee is added, so the one page expected comes from the report itself and not from a
// detail row.
TEST_F(Listing, AnEmptyDataSetStillPrintsAPageWithHeaderTitlesAndFooter) {
    REQUIRE_PDF_TOOLS();
    query.open();
    makeGrid(Kind::TableView, {{"CODIGO_FUNCIONARIO", "Código", 80}, {"NOME", "Nome", 150}});
    TF_Listagem5 listing;
    build(listing, Kind::TableView);
    listing.QRLabel1->setCaption("Listagem Funcionários");
    const QString file = dir.filePath("vazia.pdf");
    EXPECT_EQ(listing.printToPdf(file), 1);
    const QString text = pdf::pageTexts(file).join(" ");
    for (const char* part :
         {"Listagem Funcionários", "Código", "Nome", "KELMO - Sistemas Corporativos", "Emissão:", "Página:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

// The view is made here and not by makeGrid(), which would attach the data source. CriaRelatorio
// has to return with nothing set and both bands empty.
TEST_F(Listing, AGridWithoutADataSetAddsNothing) {
    ui::GridTableView view;
    view.addColumn("NOME", "Nome", 100);
    TF_Listagem5 listing;
    listing.CriaRelatorio(&view);
    EXPECT_EQ(listing.dataset(), nullptr);
    EXPECT_TRUE(listing.ColumnHeaderBand1->items().empty());
    EXPECT_TRUE(listing.DetailBand1->items().empty());
}

TEST_F(Listing, TheLogoIsReadOnceAndPrintsOnEveryPage) {
    REQUIRE_PDF_TOOLS();
    // Counts only statements that start with SELECT and name LOGOTIPO, so neither setLogo()'s
    // UPDATE nor the employee query adds to the count.
    WatchingDriver::registerOnce(
        QString::fromLatin1(kLogoCounter), engine(), [](const QString& sql, const auto&) {
            if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
                sql.contains(QLatin1String("LOGOTIPO"), Qt::CaseInsensitive))
                ++logoReads;
        });
    // The database is closed and attached again through the counting driver, on the same host
    // handle, before the query opens; a query opened earlier would not show up in the count.
    database.close();
    database.attach(kLogoCounter, hostHandle());
    setLogo(1);
    addEmployees(150);
    query.open();
    makeGrid(Kind::DataGrid, {{"CODIGO_FUNCIONARIO", "Código", 80}, {"NOME", "Nome", 150}});
    logoReads = 0;
    TF_Listagem5 listing;
    build(listing, Kind::DataGrid);
    const QString file = dir.filePath("logo.pdf");
    const int pages = listing.printToPdf(file);
    ASSERT_GE(pages, 3);
    listing.printToPdf(dir.filePath("outra.pdf"));  // the same report printed again
    // Two print runs of several pages each still make one read, so the picture is kept between
    // pages and between runs of the same report.
    EXPECT_EQ(logoReads, 1);
    // Expects one picture on every page: a list as long as the page count, filled with 1.
    EXPECT_EQ(pdf::imagesPerPage(file, pages), QVector<int>(pages, 1));
    EXPECT_EQ(listing.QRImage1->image().size(), QSize(40, 20));
}

TEST_F(Listing, ACompanyWithoutALogoPrintsNoPicture) {
    REQUIRE_PDF_TOOLS();
    addEmployees(1);
    query.open();
    makeGrid(Kind::DataGrid, {{"NOME", "Nome", 150}});
    TF_Listagem5 listing;
    EXPECT_FALSE(listing.QRImage1->isEmpty());  // the placeholder until the logo is read
    build(listing, Kind::DataGrid);
    const QString file = dir.filePath("semlogo.pdf");
    const int pages = listing.printToPdf(file);
    // The placeholder must be gone as well, otherwise a company with no logo would print it on
    // each page.
    EXPECT_TRUE(listing.QRImage1->isEmpty());
    EXPECT_EQ(pdf::imagesPerPage(file, pages), QVector<int>(pages, 0));
}

}  // namespace
