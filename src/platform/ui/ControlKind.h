#pragma once

#include <QWidget>

namespace ui {

// What kind of control a widget is, for traversals that treat kinds differently (enabling the
// fields of a window, the Enter key). Each toolkit control reports its kind; plain Qt widgets map
// to the nearest kind.
enum class ControlKind {
    Other,
    Container,       // panel, group box, page
    Edit,            // plain one-line edit box
    DataEdit,        // data-aware one-line edit box
    OtherEdit,       // masked edit, memo, data-aware memo, spin edit ...
    Button,          // push button, tool button
    RadioGroup,      // radio group (plain)
    CheckBox,        // check box (plain)
    DataCheckBox,    // data-aware check box
    GridRadioGroup,  // radio group of the grid pack, plain or data-aware
    DateEdit,        // date edit, plain or data-aware
    LookupComboBox,  // data-aware lookup combo box
    DataGrid,        // the standard data-aware table grid
    GridPackGrid,    // the grid pack's grid (table or banded view)
    Label,
};

// Kind of a widget: the kind a toolkit control reported, otherwise derived from its Qt class.
ControlKind controlKind(const QWidget* widget);

// Reported by a toolkit control when it is made.
void setControlKind(QWidget* widget, ControlKind kind);

}  // namespace ui
