#pragma once

#include "framework/U_Relatorio_Default5.h"

namespace db {
class Dataset;
class Field;
}  // namespace db

namespace ui {
class DBGrid;
class GridTableView;
class GridBandedTableView;
}  // namespace ui

namespace framework {

// A listing of a grid as the user sees it: one column per column of the grid, one line per row
// of its data set, built at run time on the standard page frame.
class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    report::ReportBand* ColumnHeaderBand1;
    report::ReportBand* DetailBand1;

    // Each takes the grid's data set and, when there is one, adds a title and a value per column
    // in column order: every column of a data grid or a table view, only the shown ones of a
    // banded view. A column that does not fit on the page, even in landscape, is left out.
    void CriaRelatorio(ui::DBGrid* Grid);
    void CriaRelatorio(ui::GridTableView* cxGridTV);
    void CriaRelatorio(ui::GridBandedTableView* cxGridBDTV);

    // How far the footer's issue and page items move when the page turns to landscape.
    static constexpr double kLandscapeShift = 328;

private:
    void adicionaColuna(db::Dataset* dataset, const QString& caption, const QString& fieldName, int width,
                        report::Alignment alignment);
};

}  // namespace framework
