#include "platform/ui/ControlStates.h"

#include <algorithm>

namespace ui {

namespace {

// The batch open in the GUI thread, if any (widgets live there alone).
StateBatch* openBatch = nullptr;

void applyState(QWidget* control, bool readOnly, bool value) {
    if (readOnly)
        static_cast<QLineEdit*>(control)->setReadOnly(value);
    else
        control->setEnabled(value);
}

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
    for (const Pending& p : pending)
        if (p.control) applyState(p.control, p.readOnly, p.value);  // unless destroyed meanwhile
}

void StateBatch::set(QWidget* control, bool readOnly, bool value) {
    if (!control) return;
    if (!openBatch) {
        applyState(control, readOnly, value);
        return;
    }
    auto& pending = openBatch->pending_;
    const auto it = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) {
        return p.control == control && p.readOnly == readOnly;
    });
    if (it != pending.end())
        it->value = value;
    else
        pending.push_back({control, readOnly, value});
}

void setEnabled(QWidget* control, bool enabled) {
    StateBatch::set(control, false, enabled);
}

void setReadOnly(QLineEdit* edit, bool readOnly) {
    StateBatch::set(edit, true, readOnly);
}

}  // namespace ui
