#include "platform/ui/ControlStates.h"

#include <algorithm>

namespace ui {

namespace {

// The batch open in the GUI thread, if any (widgets live there alone).
StateBatch* openBatch = nullptr;

}  // namespace

StateBatch::StateBatch() : outer_(openBatch) {
    if (!outer_) openBatch = this;
}

StateBatch::~StateBatch() {
    if (outer_) return;
    openBatch = nullptr;  // what the controls' handlers ask for while these apply applies at once
    apply();
}

void StateBatch::applyOpen() {
    if (openBatch) openBatch->apply();
}

void StateBatch::apply() {
    // Taken first: applying a state runs the controls' event handlers, which may ask for more.
    const std::vector<Pending> pending = std::move(pending_);
    pending_.clear();
    for (const Pending& p : pending) {
        if (!p.control) continue;  // destroyed meanwhile
        if (p.readOnly)
            static_cast<QLineEdit*>(p.control.data())->setReadOnly(p.value);
        else
            p.control->setEnabled(p.value);
    }
}

void StateBatch::ask(QWidget* control, bool readOnly, bool value) {
    const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) {
        return p.control == control && p.readOnly == readOnly;
    });
    if (it != pending_.end())
        it->value = value;
    else
        pending_.push_back({control, readOnly, value});
}

void setEnabled(QWidget* control, bool enabled) {
    if (!control) return;
    if (openBatch)
        openBatch->ask(control, false, enabled);
    else
        control->setEnabled(enabled);
}

void setReadOnly(QLineEdit* edit, bool readOnly) {
    if (!edit) return;
    if (openBatch)
        openBatch->ask(edit, true, readOnly);
    else
        edit->setReadOnly(readOnly);
}

}  // namespace ui
