/*
 * Tells whether a control is shown and gives it the focus, in both cases by walking from the
 * control up to its window. On the way a tab page is judged by its tab, any other widget by its
 * hidden flag.
 */
#include "platform/ui/ControlFocus.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace ui {

namespace {

// The tab widget of which `widget` is a page, if any.
QTabWidget* tabsOfPage(const QWidget* widget) {
    const QWidget* stack = widget->parentWidget();
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent.
    if (!qobject_cast<const QStackedWidget*>(stack)) return nullptr;
    return qobject_cast<QTabWidget*>(stack->parentWidget());
}

}  // namespace

bool isShown(const QWidget* control) {
    for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget()) {
        if (const QTabWidget* tabs = tabsOfPage(w)) {
            if (!tabs->isTabVisible(tabs->indexOf(const_cast<QWidget*>(w)))) return false;
        } else if (w->isHidden()) {
            return false;
        }
    }
    return control != nullptr;
}

bool focusControl(QWidget* control) {
    if (!control || !isShown(control) || !control->isEnabled()) return false;
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        if (QTabWidget* tabs = tabsOfPage(w)) tabs->setCurrentWidget(w);
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace ui
