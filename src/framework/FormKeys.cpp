/*
 * Decides what Enter does from the kind of the active control: in a grid it steps the selected
 * column, in a memo it follows the caller's choice, and elsewhere it moves the focus. Clearing the
 * key character by reference tells the caller that it was consumed.
 */
#include "framework/FormKeys.h"

#include "platform/ui/ControlKind.h"
#include "platform/ui/Form.h"

#include <QHeaderView>
#include <QTableView>

namespace framework {

void selectNextGridColumn(QTableView& grid) {
    QAbstractItemModel* model = grid.model();
    if (!model || model->columnCount() == 0) return;
    QHeaderView* header = grid.horizontalHeader();
    const QModelIndex current = grid.currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int count = model->columnCount();
    // Walk the columns in their visual order from the current one, skipping hidden ones.
    int visual = current.isValid() ? header->visualIndex(current.column()) : -1;
    // In 5 columns, visual position 4 wraps to 0, and no current cell (-1) starts at 0. The loop
    // makes at most one full round, so it ends even when all columns are hidden.
    for (int step = 0; step < count; ++step) {
        visual = (visual + 1) % count;
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical)) {
            // Without rows there is no cell to select, so the current index is left alone.
            if (model->rowCount() > 0) grid.setCurrentIndex(model->index(row, logical));
            return;
        }
    }
}

void enterMovesToNextControl(ui::Form& form, QChar& key, MemoEnter memo) {
    if (key != QChar(13)) return;
    QWidget* active = form.activeControl();
    const ui::ControlKind kind = ui::controlKind(active);
    if (kind == ui::ControlKind::DataGrid) {
        if (auto* grid = qobject_cast<QTableView*>(active)) selectNextGridColumn(*grid);
        return;  // the grid still gets the key
    }
    const bool isMemo = active && (kind == ui::ControlKind::OtherEdit) &&
                        (active->inherits("QPlainTextEdit") || active->inherits("QTextEdit"));
    if (isMemo && memo == MemoEnter::LineBreak) return;
    key = QChar();
    form.selectNext();
}

}  // namespace framework
