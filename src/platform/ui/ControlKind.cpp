#include "platform/ui/ControlKind.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

namespace ui {

ControlKind controlKind(const QWidget* widget) {
    if (!widget) return ControlKind::Other;
    const QVariant set = widget->property("controlKind");
    if (set.isValid()) return ControlKind(set.toInt());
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

}  // namespace ui
