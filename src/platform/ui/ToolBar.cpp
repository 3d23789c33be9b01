/*
 * Builds the white panel with a row of buttons for the top of a window and runs the buttons'
 * handlers. The bar's layout ends in a stretch that keeps the buttons packed to the left, and
 * addButton() and addDivider() count on it staying last. A user's click passes through the
 * application's guard, while click() and clickEvenWhenDisabled() call onClick directly.
 */
#include "platform/ui/ToolBar.h"

#include "platform/ui/Application.h"
#include "platform/ui/ControlKind.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui {

ToolButton::ToolButton(const QString& name, const QString& caption, QWidget* parent) : QToolButton(parent) {
    setObjectName(name);
    setText(caption);
    setAutoRaise(true);
    // The focus stays where it was during a click, so code that waits for an editor to lose it has
    // not run when the handler starts.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setControlKind(this, ControlKind::Button);
    connect(this, &QToolButton::clicked, this, [this] {
        if (onClick) Application::instance().guard(onClick);
    });
}

// Hides QAbstractButton::click(), which is not virtual: a call through a base class pointer emits
// clicked() instead and so runs the handler inside the guard.
void ToolButton::click() {
    if (isEnabled()) clickEvenWhenDisabled();
}

void ToolButton::clickEvenWhenDisabled() {
    if (onClick) onClick();
}

void ToolButton::setHint(const QString& hint, bool shown) {
    // The text is kept even when it is not shown, so hint() still gives it.
    hint_ = hint;
    hintShown_ = shown;
    setToolTip(shown ? hint : QString());
}

void ToolButton::setNavyBold() {
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    // Without a colour group this sets all of them, the disabled one included.
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    setPalette(p);
}

ToolPanel* ToolPanel::acrossTopOf(QWidget* form) {
    // The layout installs itself on `form`, which must not have a layout yet, since a widget takes
    // only one.
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* panel = new ToolPanel(form);
    column->addWidget(panel);
    return panel;
}

ToolPanel::ToolPanel(QWidget* parent, int height, const QString& name) : QFrame(parent) {
    setObjectName(name);
    // Without this a child widget does not fill its background, and the white set below would not
    // show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFixedHeight(height);
    setControlKind(this, ControlKind::Container);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel_TopToolBar"));
    strip->setFixedHeight(5);
    column->addWidget(strip);

    toolBar_ = new QWidget(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    layout_ = new QHBoxLayout(toolBar_);
    layout_->setContentsMargins(1, 0, 1, 0);
    layout_->setSpacing(0);
    layout_->addStretch(1);
    // At the default height of 37 the strip (5) and the line (3) leave 29 pixels for the bar,
    // enough for a button of 26.
    column->addWidget(toolBar_, 1);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Bevel_Panel"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(3);
    column->addWidget(line);
}

ToolButton* ToolPanel::addButton(const QString& name, const QString& caption, int width, int height) {
    // count() - 1 is the index of the stretch: with two buttons count() is 3, and the new one goes
    // in at 2.
    return insertButton(layout_->count() - 1, name, caption, width, height);
}

ToolButton* ToolPanel::insertButtonAfter(QWidget* after, const QString& name, const QString& caption,
                                         int width, int height) {
    // indexOf() gives -1 for a widget that is not in the bar, so the button then goes in at 0, the
    // far left.
    return insertButton(layout_->indexOf(after) + 1, name, caption, width, height);
}

ToolButton* ToolPanel::insertButton(int index, const QString& name, const QString& caption, int width,
                                    int height) {
    auto* b = new ToolButton(name, caption, toolBar_);
    b->setFixedSize(width, height);
    b->setNavyBold();
    layout_->insertWidget(index, b);
    return b;
}

QWidget* ToolPanel::addDivider(const QString& name) {
    auto* d = new QFrame(toolBar_);
    if (!name.isEmpty()) d->setObjectName(name);
    d->setFrameShape(QFrame::VLine);
    d->setFrameShadow(QFrame::Sunken);
    d->setFixedSize(8, 26);
    layout_->insertWidget(layout_->count() - 1, d);
    return d;
}

// Null when there is no such button; a divider of that name is not found, being no ToolButton.
ToolButton* ToolPanel::button(const QString& name) const {
    return toolBar_->findChild<ToolButton*>(name);
}

}  // namespace ui
