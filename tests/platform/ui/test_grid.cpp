/*
 * Exercises two kinds of grid, a plain data grid and a table view inside a control, against real
 * queries on a SQLite database. The fixture owns the chain the tests drive: the query feeds the
 * data source, the data source feeds the grid, and clicks and keys travel back through the grid to
 * the current record. Errors from handlers land in a shared list by way of the application's
 * exception handler. Behaviour common to both kinds runs as parameterised tests, the rest on the
 * kind it concerns. Pending events are drained after simulated input, and the grid is destroyed
 * before the query it shows.
 */
#include "platform/db/DataSource.h"
#include "platform/db/DbFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlKind.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace ui;

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QColor kNavy(0x0A, 0x24, 0x6A);
const QColor kEven(0xF1, 0xF0, 0xED);
const QColor kHeader(0xDE, 0xDE, 0xBC);

// Even and odd rows get different backgrounds, and selection a third, so that a test can tell from
// the colour alone which style a cell took. Only the content style names a font; the header leaves
// its text colour unset.
GridStyleSheet windowsStandard() {
    GridStyleSheet s;
    s.caption = QStringLiteral("Windows Standard");
    s.content = {Qt::white, Qt::black, QFont(QStringLiteral("Verdana"), 8)};
    s.contentEven = {kEven, Qt::black, {}};
    s.contentOdd = {Qt::white, Qt::black, {}};
    s.inactive = {kNavy, Qt::white, {}};
    s.selection = {kNavy, Qt::white, {}};
    s.header = {kHeader, {}, {}};
    return s;
}

// Handling one event may queue another, as a resize leads to a layout and then a repaint, so
// several rounds run. It does not wait: a timer not yet due stays pending.
void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

enum class Kind { DataGrid, TableView };

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the same namespace as
// Kind; otherwise failures show the raw bytes of the value.
void PrintTo(Kind kind, std::ostream* os) {
    *os << (kind == Kind::DataGrid ? "DataGrid" : "TableView");
}

// Gives the suffix of the parameterised test names, such as
// Grids/GridKindTest.CurrentRowAndCurrentRecordFollowEachOther/DataGrid. GoogleTest accepts
// letters, digits and underscores here and needs a different name for each value.
std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
    return info.param == Kind::DataGrid ? "DataGrid" : "TableView";
}

// Items in a SQLite database, a query over them and a grid of either kind on a data source.
class GridTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // The settings are shared by the whole process; resetting them keeps expected texts such
        // as "1.000,50" independent of tests that ran earlier.
        db::formatSettings() = db::FormatSettings();
        exec(R"(CREATE TABLE "KELMO.ITEM"(ID INTEGER PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER,
                  STATUS CHAR(1), SEL INTEGER))");
        // The rows are chosen to expose wrong comparisons: as text 10, 100 and 1000.5 would come
        // before 9, a case-sensitive order would put arruela last, and Bucha has a null value.
        exec(R"(INSERT INTO "KELMO.ITEM" VALUES (1, 'Parafuso', 9, 'S', 0), (2, 'arruela', 100, 'N', 0),
                  (3, 'Porca', 10, 'P', 1), (4, 'Bucha', NULL, 'N', 0), (5, 'Chave', 1000.5, 'S', 0))");
        // The handler outlives the test unless removed and holds a pointer to this fixture, which
        // is why TearDown clears it.
        Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { reported << exceptionMessage(e); });
    }

    // Takes the chain apart from the user's end: first the widgets, then the handler that refers
    // to this object, then the link from source to query, and the query before the base class ends
    // the database. After the first line the grid pointer is stale.
    void TearDown() override {
        host.reset();
        Application::instance().setExceptionHandler({});
        source.setDataSet(nullptr);
        items.reset();
        DbFixture::TearDown();
    }

    // With cached set, posts and deletes are kept in the query's memory and the table stays as
    // SetUp filled it. Both cache settings are made before open().
    void openItems(bool cached = false) {
        items = query({"SELECT ID, NOME, VALOR, STATUS, SEL FROM KELMO.ITEM ORDER BY ID"});
        if (cached) {
            items->setCachedUpdates(true);
            items->setUpdateObject(&update);
        }
        items->open();
        source.setDataSet(items.get());
    }

    // Builds the grid, gives it one column per field with the field name as its title, and shows
    // it at a fixed size. A second call destroys the previous grid, so references from an earlier
    // call must not be used after it.
    GridBase& make(Kind kind) {
        if (kind == Kind::DataGrid) {
            auto* g = new DBGrid;
            // The data grid is a window of its own, so host and grid are the same object here; in
            // the other branch host owns the control and grid points at the view made for it.
            host.reset(g);
            grid = g;
        } else {
            auto* control = new GridControl;
            auto* view = new GridTableView(control);
            host.reset(control);
            grid = view;
        }
        for (const char* f : {"ID", "NOME", "VALOR", "STATUS"}) grid->addColumn(f, f);
        grid->setDataSource(&source);
        host->resize(640, 300);
        host->show();
        settle();
        return *grid;
    }

    // The cast holds because make() has just created a GridTableView for this kind.
    GridTableView& makeView() {
        make(Kind::TableView);
        return static_cast<GridTableView&>(*grid);
    }

    // Takes the row as the grid shows it, which differs from the dataset's row once the view is
    // sorted.
    QModelIndex cell(int row, int column) const { return grid->model()->index(row, column); }

    // Clicks the middle of the cell in viewport coordinates, so the cell has to be scrolled into
    // sight for the click to reach it.
    void clickCell(int row, int column, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods,
                          grid->visualRect(cell(row, column)).center());
        settle();
    }

    // Aims at the middle of the title, since a press near the edge of a section would start a
    // resize and not count as a click. The position is relative to the header's viewport, so
    // scrolling is allowed for.
    void clickTitle(int column) {
        QHeaderView* h = grid->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        settle();
    }

    // Reads the texts in the order shown, over the rows the grid has so far; for a half-read
    // result that is not the full list.
    QStringList columnTexts(int column) const {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r) out << grid->text(r, column);
        return out;
    }

    db::UpdateSql update;  // comments only: changes stay in memory
    // Declared after update and before source and host. Members are destroyed in reverse order, so
    // even without TearDown the widgets go first and the update object outlives the query that
    // points to it.
    std::unique_ptr<db::Query> items;
    db::DataSource source;
    std::unique_ptr<QWidget> host;
    // Not owned: it points into host and is valid only as long as host keeps its widget.
    GridBase* grid = nullptr;
    QStringList reported;
};

class GridKindTest : public GridTest, public ::testing::WithParamInterface<Kind> {};

// ---------------------------------------------------------------- lazy reading

TEST_P(GridKindTest, ShowsTheFirstScreenWithoutReadingTheWholeResultAndReadsTheRestAtTheEnd) {
    exec(R"(CREATE TABLE "KELMO.BIG"(ID INTEGER PRIMARY KEY, NOME VARCHAR2(40));
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
            INSERT INTO "KELMO.BIG" SELECT i, 'Item ' || i FROM n)");
    items = query({"SELECT ID, NOME FROM KELMO.BIG ORDER BY ID"});
    items->open();
    source.setDataSet(items.get());
    make(GetParam());

    // How many whole rows fit on screen. The bound leaves room for some reading ahead: with 11
    // rows to a screen, fewer than 43 of the 100000 records may have been read.
    const int screen = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    EXPECT_GE(grid->rowCount(), screen);
    EXPECT_LT(items->rowsRead(), 3 * screen + 10);
    EXPECT_EQ(grid->text(0, 1), "Item 1");

    // Dragging the scroll bar to its end reads about one more screen, not everything.
    const int before = items->rowsRead();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    settle();
    EXPECT_GT(items->rowsRead(), before);
    EXPECT_FALSE(items->allRowsRead());

    // Ctrl+End goes to the last record, reading all of them.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(items->allRowsRead());
    EXPECT_EQ(grid->rowCount(), 100000);
    EXPECT_EQ(items->recNo(), 100000);
    EXPECT_EQ(grid->currentRow(), 99999);
    EXPECT_EQ(grid->text(99999, 1), "Item 100000");
}

// ---------------------------------------------------------------- current record

TEST_P(GridKindTest, CurrentRowAndCurrentRecordFollowEachOther) {
    openItems();
    make(GetParam());
    EXPECT_EQ(grid->currentRow(), 0);

    // Grid rows count from 0 and record numbers from 1, so row 3 is record 4.
    clickCell(3, 1);
    EXPECT_EQ(items->recNo(), 4);
    EXPECT_EQ(items->fieldByName("NOME").asString(), "Bucha");

    items->setRecNo(2);
    EXPECT_EQ(grid->currentRow(), 1);
    items->last();
    EXPECT_EQ(grid->currentRow(), 4);

    // A dataset that refuses to move keeps its record, the grid goes back to it and the error reaches
    // the application's handler.
    items->beforeScroll = [](db::Dataset&) { throw Error("Registro bloqueado"); };
    clickCell(0, 1);
    // last() had left the dataset on record 5, which is row 4; both must still say so after the
    // refused click on row 0.
    EXPECT_EQ(items->recNo(), 5);
    EXPECT_EQ(grid->currentRow(), 4);
    EXPECT_EQ(reported, QStringList{"Registro bloqueado"});
}

TEST_P(GridKindTest, ShowsTheRecordBeingInsertedOrEditedAndReplacesRowsOnRequery) {
    openItems(true);
    make(GetParam());
    clickCell(2, 0);

    // The new record goes in before the current one, Porca, and takes its row 2; Porca and the
    // rows after it move down by one, making six rows.
    items->insert();
    items->fieldByName("ID").setAsInteger(9);
    items->fieldByName("NOME").setAsString("Nova");
    EXPECT_EQ(grid->rowCount(), 6);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(columnTexts(1), QStringList({"Parafuso", "arruela", "Nova", "Porca", "Bucha", "Chave"}));

    // Moving to another row posts the insert and lands on the record clicked.
    clickCell(4, 1);
    EXPECT_EQ(items->state(), db::DatasetState::Browse);
    EXPECT_EQ(items->fieldByName("NOME").asString(), "Bucha");
    EXPECT_EQ(grid->rowCount(), 6);

    items->edit();
    // The grid shows the value from the edit buffer before anything is posted, and cancel() brings
    // the stored one back.
    items->fieldByName("NOME").setAsString("Bucha 8mm");
    EXPECT_EQ(grid->text(4, 1), "Bucha 8mm");
    items->cancel();
    EXPECT_EQ(grid->text(4, 1), "Bucha");

    items->deleteRecord();
    EXPECT_EQ(grid->rowCount(), 5);
    // Whichever record becomes current after the delete, the grid's current row has to show that
    // same one.
    EXPECT_EQ(grid->text(grid->currentRow(), 1), items->fieldByName("NOME").asString());

    items->close();
    EXPECT_EQ(grid->rowCount(), 0);
    items->sql().setText("SELECT ID, NOME, VALOR, STATUS, SEL FROM KELMO.ITEM WHERE ID > 3 ORDER BY ID");
    items->open();
    // Both cached changes are gone after the new query: Bucha, deleted above, is back from the
    // table, and Nova is missing although its ID 9 would meet ID > 3.
    EXPECT_EQ(columnTexts(1), QStringList({"Bucha", "Chave"}));
    EXPECT_EQ(grid->currentRow(), 0);
}

// Inserts, posts, deletes and cached changes undone over a list still being read: each change shows
// at its row, the current row follows the record, and no row is ever shown twice.
TEST_P(GridKindTest, RowChangesOfAHalfReadListShowAtTheirRowsWithoutReadingTheRest) {
    exec(R"(CREATE TABLE "KELMO.BIG"(ID INTEGER PRIMARY KEY, NOME VARCHAR2(40));
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
            INSERT INTO "KELMO.BIG" SELECT i, 'Item ' || i FROM n)");
    items = query({"SELECT ID, NOME FROM KELMO.BIG ORDER BY ID"});
    items->setCachedUpdates(true);
    items->setUpdateObject(&update);
    items->open();
    source.setDataSet(items.get());
    make(GetParam());
    const int shown = grid->rowCount();
    // The steps below work on rows up to index 10, so enough rows must be loaded before the first
    // change, or the changes would not fall inside the part already shown.
    ASSERT_GT(shown, 12);

    // Checks the state after a step and returns the names shown. It compares the grid with the
    // dataset row by row, then puts the names in a set: a repeated row makes the set smaller than
    // the list. It holds for a half-read, unsorted list, where row r is record r + 1.
    auto rowsAsShown = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(items->allRowsRead());
        EXPECT_EQ(grid->currentRow(), items->recNo() - 1);
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r) {
            texts << grid->text(r, 1);
            EXPECT_EQ(texts.last(), items->rowValue(r, 1).toString()) << "row " << r;
        }
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size()) << "a row shown twice";
        return texts;
    };
    auto item = [](int n) { return QStringLiteral("Item %1").arg(n); };

    // The insert goes in before Item 10 and takes record 10, which is row 9. The three rows from
    // index 8 are then Item 9, Nova and Item 10.
    items->setRecNo(10);
    items->insert();
    items->fieldByName("ID").setAsInteger(0);
    items->fieldByName("NOME").setAsString("Nova");
    EXPECT_EQ(grid->rowCount(), shown + 1);
    items->post();
    QStringList texts = rowsAsShown("insert and post");
    // Posting must not add a second row for the record, which was already shown while being
    // inserted.
    EXPECT_EQ(grid->rowCount(), shown + 1);
    EXPECT_EQ(texts.mid(8, 3), QStringList({item(9), "Nova", item(10)}));

    // Removing Item 3 offsets the insert, so the count is back at shown, and Item 4 moves up to
    // row 2 and becomes current.
    items->setRecNo(3);
    items->deleteRecord();
    texts = rowsAsShown("delete");
    EXPECT_EQ(grid->rowCount(), shown);
    EXPECT_EQ(texts.mid(1, 2), QStringList({item(2), item(4)}));
    EXPECT_EQ(items->fieldByName("NOME").asString(), item(4));

    // A record without values takes row 2, so its name reads as empty; cancelling removes that row
    // and leaves Item 4 there again.
    items->insert();
    EXPECT_EQ(grid->rowCount(), shown + 1);
    EXPECT_EQ(grid->text(2, 1), "");
    items->cancel();
    texts = rowsAsShown("insert cancelled");
    EXPECT_EQ(grid->rowCount(), shown);
    EXPECT_EQ(texts.mid(1, 2), QStringList({item(2), item(4)}));

    // With Item 3 gone, record 5 is Item 6, and after its delete Item 7 takes the same place. The
    // count is now shown + 1 - 1 - 2.
    items->setRecNo(5);
    items->deleteRecord();
    items->deleteRecord();
    EXPECT_EQ(grid->rowCount(), shown - 2);
    // Undoing has to take one row out, Nova, and put three back, Items 3, 6 and 7: shown - 2 - 1 +
    // 3 gives shown again, with row r holding Item r + 1.
    items->cancelUpdates();
    texts = rowsAsShown("changes undone");
    ASSERT_EQ(grid->rowCount(), shown);
    for (int r = 0; r < shown; ++r) EXPECT_EQ(texts[r], item(r + 1));

    // Scrolling on reads the next rows after those shown, still none of them twice.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    settle();
    EXPECT_GT(grid->rowCount(), shown);
    texts = rowsAsShown("scrolled");
    // Rows read after the undo must carry straight on from the old ones; a count left wrong by the
    // changes above would skip or repeat an item at the seam.
    for (int r = 0; r < texts.size(); ++r) EXPECT_EQ(texts[r], item(r + 1));

    // A record appended goes after the last row, which the view then shows.
    items->append();
    EXPECT_TRUE(items->allRowsRead());
    EXPECT_EQ(grid->rowCount(), 100001);
    EXPECT_EQ(grid->currentRow(), 100000);
    items->cancel();
    EXPECT_EQ(grid->rowCount(), 100000);
    EXPECT_EQ(grid->text(99999, 1), item(100000));
}

// Runs each TEST_P above twice, once on a data grid and once on a table view.
INSTANTIATE_TEST_SUITE_P(Grids, GridKindTest, ::testing::Values(Kind::DataGrid, Kind::TableView), kindName);

// ---------------------------------------------------------------- display and drawing

TEST_F(GridTest, RowsReopenedWhileControlsWereDisabledShowOnceEnabled) {
    openItems();
    make(Kind::TableView);
    items->setRecNo(5);
    // The grid hears nothing between here and enableControls(), so it has to catch up in one go
    // with a different statement, field order and row count.
    items->disableControls();
    items->close();
    items->sql().setText("SELECT NOME, ID FROM KELMO.ITEM WHERE ID < 3 ORDER BY ID DESC");
    items->open();
    items->enableControls();
    EXPECT_EQ(columnTexts(0), QStringList({"2", "1"}));  // column ID follows its field to the new position
    // The current record was the fifth, and the new result has only two rows, so the old row
    // number must not be kept.
    EXPECT_EQ(grid->currentRow(), 0);
}

TEST_F(GridTest, CellsShowTheFieldsDisplayFormatOnEveryRow) {
    openItems();
    make(Kind::DataGrid);
    // In the pattern the comma and the dot stand for the thousands and decimal separators; the
    // text takes the actual characters from the format settings, so 1000.5 reads 1.000,50. The
    // null stays empty and does not turn into 0,00.
    items->fieldByName("VALOR").setDisplayFormat("#,##0.00");
    items->setRecNo(3);  // the current record and the others read the same
    EXPECT_EQ(columnTexts(2), QStringList({"9,00", "100,00", "10,00", "", "1.000,50"}));
    // No alignment was set on these columns, so it follows the field: numbers to the right, text
    // to the left.
    EXPECT_EQ(grid->model()->data(cell(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
    EXPECT_EQ(grid->model()->data(cell(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft,
              Qt::AlignLeft);
}

TEST_F(GridTest, DrawingHandlerColoursReachTheCellsAndSelectedCellsKeepTheStyleSheet) {
    openItems();
    GridTableView& view = makeView();
    view.setGridStyleSheet(windowsStandard());
    std::vector<int> rowsSeen;
    // Leaves a selected cell alone and turns the text red where the row's status is "N". It also
    // notes the row numbers it is given, for the sorted check at the end.
    view.onDrawCell = [&](GridDrawCell& c) {
        rowsSeen.push_back(c.row);
        if (c.selected) return;
        if (c.value("STATUS").toString() == "N") c.textColor = Qt::red;
    };
    // The click is in column 0 while the colours below are read from column 1, so the expected
    // navy also shows that selection covers the whole row in this view.
    clickCell(1, 0);  // row 1 is "N" and selected

    struct Case {
        int row;
        QColor text;
        QColor background;
    };
    const Case cases[] = {
        {0, Qt::black, Qt::white},  // first row: odd
        {1, Qt::white, kNavy},      // selected: the style's selection, the handler's red ignored
        {2, Qt::black, Qt::white},
        {3, Qt::red, kEven},  // "N", not selected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(view.model()->data(cell(c.row, 1), Qt::ForegroundRole).value<QColor>(), c.text);
        EXPECT_EQ(view.model()->data(cell(c.row, 1), Qt::BackgroundRole).value<QColor>(), c.background);
    }
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), kHeader);

    // The handler sees the dataset's row, also when the view is sorted.
    view.column(1).setSortOrder(SortOrder::Ascending);  // arruela, Bucha, Chave, Parafuso, Porca
    // Painting has already called the handler many times. No events run between here and the
    // check, so the list holds just the one call made by data().
    rowsSeen.clear();
    view.model()->data(cell(0, 1), Qt::ForegroundRole);
    // The top row of the sorted view is arruela, which is row 1 of the dataset, and that is the
    // number the handler must get.
    EXPECT_EQ(rowsSeen, std::vector<int>{1});
    EXPECT_EQ(view.text(0, 1), "arruela");
}

TEST_F(GridTest, DataGridDrawingHandlerSeesOnlyTheFocusedCellAsSelected) {
    openItems();
    make(Kind::DataGrid);
    // Answers with a colour for either state, so the three cells below show which of them counted
    // as selected: the clicked one, but neither its neighbour in the row nor the cell above it.
    grid->onDrawCell = [](GridDrawCell& c) { c.textColor = c.selected ? Qt::yellow : Qt::blue; };
    clickCell(2, 3);
    EXPECT_EQ(grid->model()->data(cell(2, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(grid->model()->data(cell(2, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(grid->model()->data(cell(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
}

TEST_F(GridTest, AFailingDrawingHandlerIsReportedOnceAfterPainting) {
    openItems();
    make(Kind::DataGrid);
    grid->onDrawCell = [](GridDrawCell&) { throw Error("cor inválida"); };
    // On a display a window paints only once it is exposed, which a busy X server does late.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid->window()));
    // repaint() paints at once and runs the handler for the visible cells; the report is checked
    // after the events have run. Many cells fail, yet one message is expected.
    grid->viewport()->repaint();
    settle();
    EXPECT_EQ(reported, QStringList{"cor inválida"});
}

// The item delegate keeps one list of roles and asks for all of them for each cell in turn: each
// cell's answers replace the previous cell's, whatever kind of value they held.
TEST_F(GridTest, RolesAskedTogetherForCellAfterCellAnswerAsEachRoleAlone) {
    openItems();
    GridTableView& view = makeView();
    view.addColumn("SEL", "").setKind(ColumnKind::CheckBox);
    view.column(1).setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The array is kept from cell to cell on purpose. The roles hold fonts, alignments, colours,
    // check states and texts, so a value left over from the previous cell would differ in type or
    // content from what data() gives.
    QModelRoleData roles[] = {QModelRoleData(Qt::FontRole),       QModelRoleData(Qt::TextAlignmentRole),
                              QModelRoleData(Qt::ForegroundRole), QModelRoleData(Qt::CheckStateRole),
                              QModelRoleData(Qt::DecorationRole), QModelRoleData(Qt::DisplayRole),
                              QModelRoleData(Qt::BackgroundRole), QModelRoleData(Qt::EditRole)};
    // Uses data(), asked for one role at a time, as the reference for what multiData() has to give
    // for the same cell.
    auto askEveryCell = [&] {
        for (int r = 0; r < view.rowCount(); ++r)
            for (int c = 0; c < view.columnCount(); ++c) {
                view.model()->multiData(cell(r, c), roles);
                for (const QModelRoleData& d : roles) {
                    SCOPED_TRACE(testing::Message()
                                 << "row " << r << ", column " << c << ", role " << d.role());
                    EXPECT_EQ(d.data(), view.model()->data(cell(r, c), d.role()));
                }
            }
    };
    askEveryCell();
    view.setGridStyleSheet(windowsStandard());  // cells get colours and a font
    askEveryCell();

    // An index of no cell answers nothing, and neither does any role after a failing one.
    view.model()->multiData(QModelIndex(), roles);
    for (const QModelRoleData& d : roles) EXPECT_FALSE(d.data().isValid()) << d.role();
    QModelRoleData three[] = {QModelRoleData(Qt::TextAlignmentRole), QModelRoleData(Qt::ForegroundRole),
                              QModelRoleData(Qt::DisplayRole)};
    // Fills the three roles with answers from row 0 first, so that a value merely left standing
    // would show after the failing call for row 1.
    view.model()->multiData(cell(0, 1), three);
    view.onDrawCell = [](GridDrawCell&) { throw Error("cor inválida"); };
    view.model()->multiData(cell(1, 1), three);
    // The alignment comes before the failing role and needs no handler, so it is answered. The
    // text colour runs the handler and fails, and the display text after it must be cleared, not
    // keep row 0's name.
    EXPECT_EQ(three[0].data().value<Qt::Alignment>(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_FALSE(three[1].data().isValid());
    EXPECT_FALSE(three[2].data().isValid());
    settle();
    EXPECT_EQ(reported, QStringList{"cor inválida"});
}

// ---------------------------------------------------------------- footer

TEST_F(GridTest, FooterSummariesCoverEveryRowInTheirFormat) {
    // Adds records 6 to 1500, which is 1495 rows of 0.25, far more than the grid reads to fill its
    // window. A footer made from the loaded rows alone would show too little.
    exec(R"(WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)
            INSERT INTO "KELMO.ITEM" SELECT i, 'Item ' || i, 0.25, 'S', 0 FROM n)");
    openItems(true);
    GridTableView& view = makeView();
    view.setFooterVisible(true);

    struct Case {
        int column;
        SummaryKind kind;
        // Text outside the number pattern is kept as it is: "Total:,0" puts its word before the
        // grouped count, and the pattern in two sections keeps the leading space of its first one
        // for a positive sum.
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {0, SummaryKind::Count, "Total:,0", "Total:1.500"},
        {2, SummaryKind::Sum, "#,##0.00", "1.493,25"},  // 1119.5 + 1495 x 0.25, the null left out
        {2, SummaryKind::Sum, " ,0.00;- ,0.00", " 1.493,25"},
        {2, SummaryKind::Sum, "", "1493,25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        view.column(c.column).setFooterSummary(c.kind, c.format);
        EXPECT_EQ(view.footerText(c.column), c.text);
    }
    // Summing needs the rows not yet shown, so asking for a footer text ends the lazy reading.
    EXPECT_TRUE(items->allRowsRead());

    // The footer follows the rows: a deleted record leaves the count and the sum.
    view.column(2).setFooterSummary(SummaryKind::Sum, "#,##0.00");
    items->setRecNo(5);  // Chave, 1000.5
    // 1493.25 less 1000.5 is 492.75, over 1499 rows.
    items->deleteRecord();
    EXPECT_EQ(view.footerText(0), "Total:1.499");
    EXPECT_EQ(view.footerText(2), "492,75");
    items->edit();  // Item 6, 0.25
    items->fieldByName("VALOR").setAsFloat(-600);
    // The edit is not posted, yet the footer already uses it: 492.75 - 0.25 - 600 gives -107.50.
    EXPECT_EQ(view.footerText(2), "-107,50");
}

// ---------------------------------------------------------------- handlers and the guard

TEST_F(GridTest, TitleClickAndDoubleClickRunTheirHandlersInsideTheGuard) {
    openItems();
    make(Kind::DataGrid);
    struct Case {
        const char* name;
        // Run at the end of both handlers; it returns, throws an error, or calls abort(), which
        // ends the action without a message.
        std::function<void()> fail;
        QStringList reported;
    };
    const Case cases[] = {
        {"completes", [] {}, {}},
        {"error", [] { throw Error("Falhou"); }, {"Falhou"}},
        {"abort", [] { ui::abort(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        QStringList titles;
        int doubleClicks = 0;
        // Notes the call before failing, so the counts below hold for the throwing cases too.
        grid->onTitleClick = [&](GridColumn& col) {
            titles << col.fieldName();
            c.fail();
        };
        grid->onDblClick = [&] {
            ++doubleClicks;
            c.fail();
        };
        clickTitle(2);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell(3, 1)).center());
        settle();
        EXPECT_EQ(titles, QStringList{"VALOR"});
        EXPECT_EQ(doubleClicks, 1);
        EXPECT_EQ(items->recNo(), 4);  // the double click landed on its row first
        // The title click and the double click each run the failing action once, so its message is
        // expected twice. This also shows that a failure in the first does not stop the second.
        QStringList expected = c.reported;
        expected += c.reported;
        EXPECT_EQ(reported, expected);
    }
}

// ---------------------------------------------------------------- check boxes

TEST_F(GridTest, CheckBoxColumnTogglesTheFieldOfTheFocusedRow) {
    openItems(true);
    GridTableView& view = makeView();
    GridColumn& sel = view.addColumn("SEL", "");
    sel.setKind(ColumnKind::CheckBox);
    // Views start read-only, so editing is switched on here, and then the four other columns are
    // closed again to leave SEL as the one that can change.
    view.setReadOnly(false);
    for (int c = 0; c < 4; ++c) view.column(c).setReadOnly(true);
    view.setFocus();
    clickCell(1, 1);
    // The click chose record 2 through column 1; this moves the focus to the check box without
    // leaving the row, so that Space acts on record 2.
    view.setFocusedColumn(&sel);
    EXPECT_EQ(view.model()->data(cell(2, sel.index()), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(view.model()->data(cell(1, sel.index()), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(items->fieldByName("SEL").asInteger(), 1);
    EXPECT_EQ(items->state(), db::DatasetState::Edit);  // posted when the row is left
    EXPECT_EQ(view.model()->data(cell(1, sel.index()), Qt::CheckStateRole).toInt(), Qt::Checked);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(items->state(), db::DatasetState::Browse);
    EXPECT_EQ(items->recNo(), 3);
    // Record 2 is no longer current, so its saved value is read by row, counted from 0, and not
    // through the current field.
    EXPECT_EQ(items->rowValue(1, items->fieldByName("SEL").index()).toInt(), 1);

    // With this set the toggle does not wait for the row to be left: record 3 goes from 1 to 0 and
    // the dataset is back in Browse at once.
    sel.setImmediatePost(true);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(items->state(), db::DatasetState::Browse);
    EXPECT_EQ(items->fieldByName("SEL").asInteger(), 0);

    // A read-only column or view ignores the key.
    for (bool columnReadOnly : {true, false}) {
        sel.setReadOnly(columnReadOnly);
        view.setReadOnly(!columnReadOnly);
        QTest::keyClick(&view, Qt::Key_Space);
        EXPECT_EQ(items->fieldByName("SEL").asInteger(), 0);
    }
}

// ---------------------------------------------------------------- sorting

TEST_F(GridTest, HeaderClickSortsTheViewOnTheClientAndRowsStillReachTheirRecords) {
    openItems();
    GridTableView& view = makeView();
    QStringList titles;
    view.onTitleClick = [&](GridColumn& c) { titles << c.fieldName(); };
    items->setRecNo(3);  // Porca

    struct Case {
        int column;
        QStringList names;
    };
    // The cases build on one another: the second click on column 2 reverses the order only because
    // the first one sorted by it, and the click on column 1 then replaces that key.
    const Case cases[] = {
        {2, {"Bucha", "Parafuso", "Porca", "arruela", "Chave"}},  // numbers by value, the null first
        {2, {"Chave", "arruela", "Porca", "Parafuso", "Bucha"}},  // a second click: descending
        {1, {"arruela", "Bucha", "Chave", "Parafuso", "Porca"}},
    };
    for (const Case& c : cases) {
        clickTitle(c.column);
        EXPECT_EQ(columnTexts(1), c.names);
        // Porca is at rows 2, 2 and 4 in the three orders, so the current row has to move with the
        // record and not keep its number.
        EXPECT_EQ(view.text(view.currentRow(), 1), "Porca");  // the current record stays current
    }
    EXPECT_EQ(titles, QStringList({"VALOR", "VALOR", "NOME"}));
    EXPECT_EQ(view.sortedColumns(), std::vector<GridColumn*>{&view.column(1)});
    EXPECT_EQ(view.column(2).sortOrder(), SortOrder::None);

    clickCell(1, 0);  // Bucha in the view, the dataset's fourth record
    EXPECT_EQ(items->recNo(), 4);
    // Gives the dataset's row for each row of the view: arruela 1, Bucha 3, Chave 4, Parafuso 0
    // and Porca 2.
    EXPECT_EQ(view.rowsInViewOrder(), std::vector<int>({1, 3, 4, 0, 2}));

    // Two keys: status, then value descending.
    view.clearSorting();
    EXPECT_EQ(columnTexts(1), QStringList({"Parafuso", "arruela", "Porca", "Bucha", "Chave"}));
    // Unlike a click on a title, setting an order in code adds a key to those already there.
    // Within status N arruela with 100 precedes the null of Bucha, which goes last when
    // descending; within S, 1000.5 precedes 9.
    view.column(3).setSortOrder(SortOrder::Ascending);
    view.column(2).setSortOrder(SortOrder::Descending);
    EXPECT_EQ(columnTexts(1), QStringList({"arruela", "Bucha", "Porca", "Chave", "Parafuso"}));

    view.clearSorting();
    // Turns off just the sorting: the click leaves the dataset's order as it is but still reaches
    // the title handler, whose list grows from three to four.
    view.setColumnSorting(false);
    clickTitle(1);
    EXPECT_EQ(columnTexts(1), QStringList({"Parafuso", "arruela", "Porca", "Bucha", "Chave"}));
    EXPECT_EQ(titles.size(), 4);
}

// ---------------------------------------------------------------- columns

TEST_F(GridTest, HiddenColumnsStayInTheColumnListButAreNotShown) {
    openItems();
    make(Kind::DataGrid);
    // Column numbers do not shift when one is hidden, so NOME is still column 1. The current cell
    // was in the hidden column and has to move to the next one shown.
    grid->column(0).setVisible(false);
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->visibleColumns().size(), 3u);
    EXPECT_EQ(grid->currentIndex().column(), 1);

    // A width set in code and one the user drags are what the column reports.
    grid->column(1).setWidth(120);
    EXPECT_EQ(grid->columnWidth(1), 120);
    // Resizing the section changes the header without going through the column object, as a drag
    // does, so the column has to learn of it from the header.
    grid->horizontalHeader()->resizeSection(2, 77);
    EXPECT_EQ(grid->column(2).width(), 77);
    // Re-opening keeps the layout.
    items->close();
    items->open();
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->columnWidth(1), 120);
}

TEST_F(GridTest, ColumnsShareTheViewsWidthOrFitTheirContents) {
    openItems();
    GridTableView& view = makeView();
    // Starts too narrow for "Parafuso", so the check on the width passes only if the fit widens
    // the column.
    view.column(1).setWidth(20);
    view.applyBestFit();
    EXPECT_GE(view.column(1).width(), view.fontMetrics().horizontalAdvance("Parafuso"));
    EXPECT_EQ(view.column(1).width(), view.columnWidth(1));

    view.setColumnAutoWidth(true);
    settle();
    int total = 0;
    for (GridColumn* c : view.columns()) total += c->width();
    // The sum must match to the pixel: what is left over when the width is divided among the
    // columns has to go to one of them.
    EXPECT_EQ(total, view.viewport()->width());
}

TEST_F(GridTest, ColumnsOfDefaultWidthFitTheirTitleAndAWholeDateAndTime) {
    exec(R"(CREATE TABLE "KELMO.EVENTO"(ID INTEGER PRIMARY KEY, QUANDO DATE, RESPONSAVEL VARCHAR2(40)))");
    exec(R"(INSERT INTO "KELMO.EVENTO" VALUES
              (1, TO_DATE('28/12/2024 23:58:58', 'DD/MM/YYYY HH24:MI:SS'), 'ANA'))");
    items = query({"SELECT ID, QUANDO, RESPONSAVEL FROM KELMO.EVENTO"});
    items->open();
    source.setDataSet(items.get());
    // Built by hand and not with make(), which would add its own four columns for another table.
    auto* control = new GridControl;
    auto* view = new GridTableView(control);
    host.reset(control);
    grid = view;
    view->setGridStyleSheet(windowsStandard());
    // The columns differ in what decides their width: here the value is longer than the title, in
    // the next the title is longer than "ANA", in the third both are long, and the last has a
    // fixed width.
    view->addColumn("QUANDO", "Data");
    view->addColumn("RESPONSAVEL", "Usuário Aprovação", GridColumn::kDefaultWidth);
    view->addColumn("QUANDO", "Data Aprovação");
    view->addColumn("ID", "Chave", 30);
    view->setDataSource(&source);
    host->resize(640, 300);
    host->show();
    settle();

    // Qt's item drawing keeps the focus frame margin plus one pixel free on both sides of the
    // text, so a margin of 2 takes 2 x (2 + 1) = 6 pixels. Without it a text that just fits would
    // be cut short.
    const int cellMargin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int titleMargin = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view);
    const QFontMetrics titles(view->horizontalHeader()->font());
    ASSERT_EQ(view->text(0, 0), "28/12/2024 23:58:58");
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(view->column(c).caption().toStdString());
        EXPECT_GE(view->columnWidth(c), titles.horizontalAdvance(view->column(c).caption()) + titleMargin);
        EXPECT_GE(view->columnWidth(c), view->fontMetrics().horizontalAdvance(view->text(0, c)) + cellMargin);
        EXPECT_EQ(view->column(c).width(), view->columnWidth(c));  // the listing prints what is shown
    }
    EXPECT_EQ(view->columnWidth(3), 30);  // a width given stays

    // Widths the user or the code chose stay across a new query.
    view->horizontalHeader()->resizeSection(0, 50);
    view->column(2).setWidth(40);
    items->close();
    items->open();
    settle();
    EXPECT_EQ(view->columnWidth(0), 50);
    EXPECT_EQ(view->columnWidth(2), 40);
}

TEST_F(GridTest, BandedViewHidesTheColumnsOfAHiddenBand) {
    openItems();
    auto* control = new GridControl;
    host.reset(control);
    auto* view = new GridBandedTableView(control);
    grid = view;
    const int main = view->addBand("Item");
    const int extra = view->addBand("Situação");
    for (const char* f : {"ID", "NOME", "VALOR", "STATUS"}) view->addColumn(f, f);
    view->column(0).setBand(main);
    view->column(1).setBand(main);
    view->column(2).setBand(extra);
    view->column(3).setBand(extra);
    // Hidden on its own account, inside a band that stays visible: a column shows only if both it
    // and its band do, so NOME is missing from both lists below.
    view->column(1).setVisible(false);
    view->setDataSource(&source);
    control->show();
    settle();

    auto names = [&] {
        QStringList out;
        for (GridColumn* c : view->visibleColumns()) out << c->fieldName();
        return out;
    };
    EXPECT_EQ(names(), QStringList({"ID", "VALOR", "STATUS"}));
    view->setBandVisible(extra, false);
    EXPECT_EQ(names(), QStringList({"ID"}));
    EXPECT_TRUE(view->isColumnHidden(3));
    view->setBandVisible(extra, true);
    EXPECT_FALSE(view->isColumnHidden(3));
    // Hiding, whether by column or by band, does not take a column out of the list.
    EXPECT_EQ(view->columns().size(), 4u);
}

TEST_F(GridTest, DataGridWithoutColumnsShowsEveryFieldAndRemakesThemForANewStatement) {
    items = query({R"(SELECT ID "Código", NOME "Descrição", VALOR FROM KELMO.ITEM)"});
    items->open();
    source.setDataSet(items.get());
    auto* g = new DBGrid;
    host.reset(g);
    grid = g;
    g->setDataSource(&source);
    g->show();
    settle();
    // No column was added in code, so the grid made one for each field and took the titles from
    // the field names, here the aliases in the statement.
    EXPECT_TRUE(g->defaultColumns());
    QStringList captions;
    for (GridColumn* c : g->columns()) captions << c->caption();
    EXPECT_EQ(captions, QStringList({"Código", "Descrição", "VALOR"}));
    EXPECT_EQ(g->text(0, 1), "Parafuso");

    // The same fields again keep their columns as the user left them.
    g->column(2).setVisible(false);
    g->horizontalHeader()->resizeSection(1, 150);
    // Closing must not throw the generated columns away, or the hidden third column and the width
    // of 150 would be lost on reopening.
    items->close();
    items->open();
    EXPECT_TRUE(g->isColumnHidden(2));
    EXPECT_EQ(g->column(1).width(), 150);

    items->close();
    items->sql().setText("SELECT NOME FROM KELMO.ITEM");
    items->open();
    // The fields differ now, so the generated columns are made anew and the one for NOME starts
    // without the earlier settings.
    ASSERT_EQ(g->columnCount(), 1);
    EXPECT_EQ(g->column(0).caption(), "NOME");

    // Adding a column by hand ends the automatic mode. The generated NOME column stays beside the
    // new one, and reopening leaves both, where remaking them would give one.
    g->addColumn("NOME", "Nome do item");
    EXPECT_FALSE(g->defaultColumns());
    items->close();
    items->open();
    EXPECT_EQ(g->columnCount(), 2);
}

TEST_F(GridTest, SelectedColumnMovesRightSkippingHiddenColumnsAndWrapsToTheFirst) {
    openItems();
    auto& g = static_cast<DBGrid&>(make(Kind::DataGrid));
    EXPECT_EQ(controlKind(&g), ControlKind::DataGrid);
    // Leaves 0, 1 and 3 to visit. From column 3 the first step wraps to 0, then come 1 and 3, with
    // 2 skipped, and the fourth step wraps again.
    g.column(2).setVisible(false);
    clickCell(1, 3);
    EXPECT_EQ(g.selectedIndex(), 3);

    std::vector<int> visited;
    for (int i = 0; i < 4; ++i) {
        g.selectNextColumn();
        visited.push_back(g.selectedIndex());
    }
    EXPECT_EQ(visited, std::vector<int>({0, 1, 3, 0}));
    EXPECT_EQ(g.currentIndex().column(), 0);
    EXPECT_EQ(g.currentRow(), 1);  // the row stays

    g.setSelectedIndex(1);
    EXPECT_EQ(g.currentIndex().column(), 1);
}

TEST_F(GridTest, ViewsAreReadOnlyGridPackControlsUnlessToldOtherwise) {
    openItems();
    GridTableView& view = makeView();
    EXPECT_EQ(controlKind(&view), ControlKind::GridPackGrid);
    EXPECT_EQ(controlKind(view.control()), ControlKind::GridPackGrid);
    EXPECT_FALSE(view.model()->flags(cell(0, 1)) & Qt::ItemIsEditable);
    view.setReadOnly(false);
    EXPECT_TRUE(view.model()->flags(cell(0, 1)) & Qt::ItemIsEditable);

    // Set before the last column is added, so the check also covers a column that did not exist
    // when the titles were centred.
    view.setHeadersCentred(true);
    view.addColumn("SEL", "Sel");
    for (GridColumn* c : view.columns()) EXPECT_EQ(c->headerAlignment(), Qt::AlignCenter);
    EXPECT_EQ(view.model()->headerData(4, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
}

}  // namespace
