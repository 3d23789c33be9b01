#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <functional>

namespace ui {

// A menu item with a handler. Choosing it runs the handler inside the application's guard;
// click() runs it directly, so an abort or error travels on to the caller. A disabled item is not
// chosen: click() then does nothing.
class MenuItem : public QAction {
    Q_OBJECT
public:
    MenuItem(const QString& name, const QString& caption, const QKeySequence& shortcut, QObject* parent);

    std::function<void()> onClick;
    void click();
    // Runs the handler for the keyboard shortcut when the item is enabled and visible.
    bool handleShortcut(const QKeySequence& keys);
};

// A popup menu whose items' shortcuts act anywhere in the window while it is active (see Form).
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(const QString& name, QWidget* parent = nullptr);

    MenuItem* addItem(const QString& name, const QString& caption, const QKeySequence& shortcut = {},
                      std::function<void()> handler = {});
    QAction* addSeparatorNamed(const QString& name);
    // Inserts an item before `before` (appends when null).
    MenuItem* insertItem(QAction* before, const QString& name, const QString& caption,
                         const QKeySequence& shortcut = {}, std::function<void()> handler = {});
    MenuItem* item(const QString& name) const;

    // Runs the first enabled, visible item whose shortcut is `keys`; false when none.
    bool dispatchShortcut(const QKeySequence& keys);
};

// The popup menu of a widget (its context menu and its shortcuts), or null.
void setPopupMenu(QWidget* widget, PopupMenu* menu);
PopupMenu* popupMenu(const QWidget* widget);

}  // namespace ui
