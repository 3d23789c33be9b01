#pragma once

#include <QFrame>
#include <QToolButton>

#include <functional>

class QHBoxLayout;

namespace ui {

// A flat tool button: caption under its picture, never takes the focus, hint shown as tooltip
// or not. A user's click runs the handler inside the application's guard; click() runs it
// directly, so an abort or error reaches the caller. A disabled button's command is not to be
// given: click() then does nothing, as the user's click, and its menu item and shortcut, which
// click the button, do nothing either.
class ToolButton : public QToolButton {
    Q_OBJECT
public:
    ToolButton(const QString& name, const QString& caption, QWidget* parent = nullptr);

    std::function<void()> onClick;
    void click();
    // Runs the handler even while the button is disabled: for the rare action that stands for the
    // button whatever its state (a double click on a list that opens the record view-only).
    void clickEvenWhenDisabled();

    const QString& hint() const { return hint_; }
    void setHint(const QString& hint, bool shown);
    bool hintShown() const { return hintShown_; }

    // The system's look: bold navy caption, MS Sans Serif 8 (or the nearest font).
    void setNavyBold();

private:
    QString hint_;
    bool hintShown_ = false;
};

// The white tool panel across the top of a window: a 5-pixel strip, the tool bar and a bottom line.
// Children are named as the designs name them: Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel.
class ToolPanel : public QFrame {
    Q_OBJECT
public:
    explicit ToolPanel(QWidget* parent, int height = 37,
                       const QString& name = QStringLiteral("Panel_ToolBar"));

    // Lays `form` out as a column without margins and puts a new panel across its top; the form's
    // other parts go below it in that column (the form's layout()).
    static ToolPanel* acrossTopOf(QWidget* form);

    QWidget* toolBar() const { return toolBar_; }
    ToolButton* addButton(const QString& name, const QString& caption, int width = 65, int height = 26);
    // A button placed right after `after`, one of the tool bar's buttons or dividers.
    ToolButton* insertButtonAfter(QWidget* after, const QString& name, const QString& caption, int width = 65,
                                  int height = 26);
    // A thin divider between button groups.
    QWidget* addDivider(const QString& name = QString());
    ToolButton* button(const QString& name) const;

private:
    ToolButton* insertButton(int index, const QString& name, const QString& caption, int width, int height);

    QWidget* toolBar_;
    QHBoxLayout* layout_;
};

}  // namespace ui
