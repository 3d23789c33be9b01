#include "platform/ui/ControlKind.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

namespace ui {

namespace {

// Kinds the toolkit's controls report, by widget (a dynamic property would be looked up by name
// through every property of the class on each call), and the kinds derived from Qt classes, by
// class. Widgets live in the GUI thread alone.
QHash<const QWidget*, ControlKind>& reported() {
    static auto* kinds = new QHash<const QWidget*, ControlKind>;  // also outlives widgets at exit
    return *kinds;
}

ControlKind kindOfClass(const QWidget* widget) {
    if (qobject_cast<const QCheckBox*>(widget)) return ControlKind::CheckBox;
    // A radio button on its own is no button of the toolkit; it belongs to its group.
    if (qobject_cast<const QRadioButton*>(widget)) return ControlKind::Other;
    if (qobject_cast<const QAbstractButton*>(widget)) return ControlKind::Button;
    if (qobject_cast<const QLineEdit*>(widget)) return ControlKind::Edit;
    if (qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget))
        return ControlKind::OtherEdit;
    if (qobject_cast<const QDateEdit*>(widget)) return ControlKind::DateEdit;
    if (qobject_cast<const QAbstractSpinBox*>(widget)) return ControlKind::OtherEdit;
    if (qobject_cast<const QAbstractItemView*>(widget)) return ControlKind::Other;
    if (qobject_cast<const QLabel*>(widget)) return ControlKind::Label;
    if (qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QTabWidget*>(widget) ||
        qobject_cast<const QFrame*>(widget))
        return ControlKind::Container;
    if (widget->metaObject() == &QWidget::staticMetaObject) return ControlKind::Container;
    return ControlKind::Other;
}

}  // namespace

void setControlKind(QWidget* widget, ControlKind kind) {
    QHash<const QWidget*, ControlKind>& kinds = reported();
    if (!kinds.contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { reported().remove(widget); });
    kinds.insert(widget, kind);
}

ControlKind controlKind(const QWidget* widget) {
    if (!widget) return ControlKind::Other;
    const QHash<const QWidget*, ControlKind>& kinds = reported();
    if (const auto it = kinds.constFind(widget); it != kinds.cend()) return *it;
    static auto* byClass = new QHash<const QMetaObject*, ControlKind>;
    const QMetaObject* meta = widget->metaObject();
    if (const auto it = byClass->constFind(meta); it != byClass->cend()) return *it;
    return *byClass->insert(meta, kindOfClass(widget));
}

}  // namespace ui
