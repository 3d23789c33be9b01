#pragma once

class QWidget;

namespace ui {

// Whether a control is shown in its window: neither it nor a parent up to the window is hidden by its
// own flag. The page of a tab widget counts as shown whichever page is current (the tab widget hides
// the others, not the program); a page whose tab is hidden does not. Rules that ask whether a
// control "is visible" ask this, never QWidget::isVisible, which is false on every page but the
// current one.
bool isShown(const QWidget* control);

// Gives the focus to a control that a stop or a refusal names, when it is shown and enabled: the
// page that holds it, and any page around that one, becomes current first. Returns whether the
// control could take the focus.
bool focusControl(QWidget* control);

}  // namespace ui
