/*
 * Gives menu items a handler and lets a popup menu serve a widget both as context menu and as its
 * set of shortcuts. A chosen item and a key passed to dispatchShortcut() both end in onClick
 * inside the application's guard, while click() calls it directly. setPopupMenu() keeps the link
 * in a property of the widget and does not take ownership of the menu.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/Application.h"

#include <QPointer>
#include <QWidget>

namespace ui {

MenuItem::MenuItem(const QString& name, const QString& caption, const QKeySequence& shortcut, QObject* parent)
    : QAction(caption, parent) {
    setObjectName(name);
    if (!shortcut.isEmpty()) {
        // Shown in the menu; the window serves the key itself (Form), so the action takes it
        // only while its menu is open.
        setShortcut(shortcut);
        setShortcutContext(Qt::WidgetShortcut);
        setShortcutVisibleInContextMenu(true);
    }
    // onClick is read when the item is chosen, so it can be set after construction, as
    // insertItem() does.
    connect(this, &QAction::triggered, this, [this] {
        if (onClick) Application::instance().guard(onClick);
    });
}

void MenuItem::click() {
    if (isEnabled() && onClick) onClick();
}

bool MenuItem::handleShortcut(const QKeySequence& keys) {
    // An item without a shortcut is ruled out first, since empty `keys` would equal it.
    if (shortcut().isEmpty() || shortcut() != keys || !isEnabled() || !isVisible()) return false;
    if (onClick) Application::instance().guard(onClick);
    // The key counts as handled even when the item has no handler, so dispatchShortcut() looks no
    // further.
    return true;
}

PopupMenu::PopupMenu(const QString& name, QWidget* parent) : QMenu(parent) {
    setObjectName(name);
}

MenuItem* PopupMenu::addItem(const QString& name, const QString& caption, const QKeySequence& shortcut,
                             std::function<void()> handler) {
    return insertItem(nullptr, name, caption, shortcut, std::move(handler));
}

MenuItem* PopupMenu::insertItem(QAction* before, const QString& name, const QString& caption,
                                const QKeySequence& shortcut, std::function<void()> handler) {
    // The menu is made the parent so that it deletes the item; insertAction() alone does not take
    // ownership.
    auto* item = new MenuItem(name, caption, shortcut, this);
    item->onClick = std::move(handler);
    insertAction(before, item);
    return item;
}

QAction* PopupMenu::addSeparatorNamed(const QString& name) {
    QAction* s = addSeparator();
    s->setObjectName(name);
    return s;
}

MenuItem* PopupMenu::item(const QString& name) const {
    // The search ends at the first action of that name; if that is a separator, the cast gives
    // null.
    for (QAction* a : actions())
        if (a->objectName() == name) return qobject_cast<MenuItem*>(a);
    return nullptr;
}

bool PopupMenu::dispatchShortcut(const QKeySequence& keys) {
    const QList<QAction*> list = actions();
    for (QAction* a : list) {
        auto* item = qobject_cast<MenuItem*>(a);
        if (item && item->handleShortcut(keys)) return true;
    }
    return false;
}

void setPopupMenu(QWidget* widget, PopupMenu* menu) {
    // Stored as QObject* because popupMenu() reads the property back as that type.
    widget->setProperty("popupMenu", QVariant::fromValue(static_cast<QObject*>(menu)));
    if (menu) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        // Without this, a second call would leave the earlier menu connected too. It drops every
        // connection of this signal, including ones made elsewhere.
        QObject::disconnect(widget, &QWidget::customContextMenuRequested, nullptr, nullptr);
        QPointer<PopupMenu> guardMenu(menu);
        QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                         [widget, guardMenu](const QPoint& at) {
                             if (guardMenu) guardMenu->popup(widget->mapToGlobal(at));
                         });
    } else {
        // Under the default policy the signal is no longer sent, so the old connection has no
        // effect.
        widget->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
}

PopupMenu* popupMenu(const QWidget* widget) {
    return qobject_cast<PopupMenu*>(widget->property("popupMenu").value<QObject*>());
}

}  // namespace ui
