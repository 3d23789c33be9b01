#pragma once

#include <QChar>

class QTableView;

namespace ui {
class Form;
}

namespace framework {

// How Enter treats a memo: a line break in it, or a move to the next control.
enum class MemoEnter { LineBreak, NextControl };

// The Enter key of the system's windows. In a data-aware table grid the selected column moves one
// to the right (from the last one back to the first) and the key goes on; in a memo it is a line
// break or moves on, as `memo` says; anywhere else it is consumed and the focus moves to the next
// control in tab order. Other keys pass unchanged.
void enterMovesToNextControl(ui::Form& form, QChar& key, MemoEnter memo);

// Moves the selected column of a table grid one to the right, wrapping to the first visible one.
void selectNextGridColumn(QTableView& grid);

}  // namespace framework
