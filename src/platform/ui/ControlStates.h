#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace ui {

// Enabled and read-only states asked for through setEnabled/setReadOnly below while a batch is open
// reach the controls when it closes: each control once, in the last state asked for. A window that
// enables its fields for every record and disables some again for this one leaves those as they
// were, instead of switching them (each switch costs an event, a style update and a repaint).
// For code that sets states and reads none back, nor gives the focus, before the batch closes;
// applyOpen() hands over what is pending before such a step. A batch opened inside another one adds
// to the outer one.
class StateBatch {
public:
    StateBatch();
    ~StateBatch();
    StateBatch(const StateBatch&) = delete;
    StateBatch& operator=(const StateBatch&) = delete;

    // Applies the states asked for so far in the open batch, if any; the batch stays open.
    static void applyOpen();

private:
    friend void setEnabled(QWidget* control, bool enabled);
    friend void setReadOnly(QLineEdit* edit, bool readOnly);

    struct Pending {
        QPointer<QWidget> control;
        bool readOnly;  // the read-only state of an edit box, otherwise the enabled state
        bool value;
    };
    // Sets a state, or asks the open batch for it.
    static void set(QWidget* control, bool readOnly, bool value);
    void apply();

    StateBatch* outer_;
    std::vector<Pending> pending_;
};

// QWidget::setEnabled and QLineEdit::setReadOnly, through the open batch if there is one.
void setEnabled(QWidget* control, bool enabled);
void setReadOnly(QLineEdit* edit, bool readOnly);

}  // namespace ui
