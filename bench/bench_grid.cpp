// The grid over a query of 1,000,000 rows against reading the same rows through the dataset alone:
// the first screen after opening, and the way to the last row.
#include "BenchSupport.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/ui/GridView.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 1000000;

struct Attached : AttachedDatabase {
    Attached() : AttachedDatabase(mixedRowsDatabase(kRows)) {}
};

// A browse window's grid: a table view in its control, 1024 x 640, on a data source.
struct Screen {
    explicit Screen(db::Query& q) : source(&q) {
        view = new ui::GridTableView(&control);
        view->setGroupByBox(false);
        view->setHeadersCentred(true);
        for (const char* f : {"ID", "CODIGO", "NOME", "DESCRICAO", "VALOR", "QUANTIDADE", "DATA", "STATUS",
                              "OBSERVACAO", "ATIVO"})
            view->addColumn(QString::fromLatin1(f), QString::fromLatin1(f), 90);
        view->setDataSource(&source);
        control.resize(1024, 640);
        control.show();
        QApplication::processEvents();
    }
    ~Screen() { view->setDataSource(nullptr); }

    // Rows that fit in the view.
    int screenRows() const {
        return view->viewport()->height() / view->verticalHeader()->defaultSectionSize() + 1;
    }

    // Runs the event loop until the view has read what it shows (its fetch timer has run).
    void settle() const {
        for (int i = 0; i < 2; ++i) QApplication::processEvents();
    }

    ui::GridControl control;
    db::DataSource source;
    ui::GridTableView* view;
};

int screenRowsOfAView() {
    Attached a;
    db::Query q;
    q.sql().setText(QString::fromLatin1(kMixedRowsSelect));
    Screen s(q);
    return s.screenRows();
}

// The dataset alone: open and read the display text of every field of the rows one screen holds.
void BM_DatasetFirstScreen(benchmark::State& state) {
    Attached a;
    const int rows = int(state.range(0));
    db::Query q;
    q.sql().setText(QString::fromLatin1(kMixedRowsSelect));
    for (auto _ : state) {
        q.open();
        for (int r = 0; r < rows && !q.eof(); ++r, q.next())
            for (int c = 0; c < q.fieldCount(); ++c) benchmark::DoNotOptimize(q.field(c).displayText());
        q.close();
    }
}

// The grid: open with the grid bound and showing; the view reads its first screen (its fetch timer
// runs) and asks the model what the item delegate asks for each cell of that screen when painting.
void BM_GridFirstScreen(benchmark::State& state) {
    Attached a;
    db::Query q;
    q.sql().setText(QString::fromLatin1(kMixedRowsSelect));
    Screen s(q);
    s.view->setUpdatesEnabled(false);
    const int rows = s.screenRows();
    QAbstractItemModel* m = s.view->model();
    // What the item delegate asks of each cell, in a list of roles kept for all cells as the delegate
    // keeps its own: each cell's answers replace the previous cell's.
    QModelRoleData roles[] = {QModelRoleData(Qt::FontRole),       QModelRoleData(Qt::TextAlignmentRole),
                              QModelRoleData(Qt::ForegroundRole), QModelRoleData(Qt::CheckStateRole),
                              QModelRoleData(Qt::DecorationRole), QModelRoleData(Qt::DisplayRole),
                              QModelRoleData(Qt::BackgroundRole)};
    int read = 0;
    for (auto _ : state) {
        q.open();
        s.settle();
        for (int r = 0; r < rows && r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                m->multiData(m->index(r, c), roles);
                benchmark::DoNotOptimize(roles);
            }
        read = q.rowsRead();
        q.close();
    }
    s.view->setUpdatesEnabled(true);
    state.counters["rows_read"] = read;
}

// The same, painted: text rendering included (for information; it costs the same for any result size).
void BM_GridFirstScreenPainted(benchmark::State& state) {
    Attached a;
    db::Query q;
    q.sql().setText(QString::fromLatin1(kMixedRowsSelect));
    Screen s(q);
    for (auto _ : state) {
        q.open();
        s.settle();
        s.view->viewport()->repaint();
        q.close();
    }
}

// The dataset alone: open and go to the last record (reading every row).
void BM_DatasetToLast(benchmark::State& state) {
    Attached a;
    db::Query q;
    q.sql().setText(QString::fromLatin1(kMixedRowsSelect));
    for (auto _ : state) {
        q.open();
        q.last();
        for (int c = 0; c < q.fieldCount(); ++c) benchmark::DoNotOptimize(q.field(c).value());
        q.close();
    }
}

// The grid: open, show the first screen, then Ctrl+End to the last row and show it.
void BM_GridToLast(benchmark::State& state) {
    Attached a;
    db::Query q;
    q.sql().setText(QString::fromLatin1(kMixedRowsSelect));
    Screen s(q);
    int row = 0;
    for (auto _ : state) {
        q.open();
        s.settle();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(s.view, &end);
        s.settle();
        s.view->viewport()->repaint();
        row = s.view->currentRow();
        q.close();
    }
    if (row != kRows - 1) state.SkipWithError("the grid did not reach the last row");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mixedRowsDatabase(kRows);
    const int screen = screenRowsOfAView();
    std::printf("one screen of the grid: %d rows\n", screen);
    BENCHMARK(BM_DatasetFirstScreen)->Arg(screen)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_GridFirstScreen)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_GridFirstScreenPainted)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_DatasetToLast)->Unit(benchmark::kMillisecond)->MinTime(3.0);
    BENCHMARK(BM_GridToLast)->Unit(benchmark::kMillisecond)->MinTime(3.0);
    const std::string datasetScreen = "BM_DatasetFirstScreen/" + std::to_string(screen);
    return runWithRatios(
        argc, argv,
        {{"open + first screen of 1,000,000 rows", "BM_GridFirstScreen", datasetScreen, 1.2},
         {"open and go to the last of 1,000,000 rows", "BM_GridToLast", "BM_DatasetToLast", 1.2}});
}
