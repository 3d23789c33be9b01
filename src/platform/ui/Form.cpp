/*
 * Gives windows their life cycle, modal results, key routing and control exits on top of QDialog.
 * Every way of closing goes through close() and so through closeEvent, where handlers may refuse
 * or choose what happens to the window. An application-wide event filter sees keys before the
 * controls do, and the application's focusChanged signal drives the exit of the control being
 * left. Handlers called from Qt events run under Application::guard, and where its result is
 * checked, false counts as a failed handler.
 */
#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/ControlFocus.h"
#include "platform/ui/Menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScopeGuard>

namespace ui {

Form::Form(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    // Installed on the application, not on the form, so that keys sent to child controls pass
    // through eventFilter first.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &Form::focusChanged);
}

Form::~Form() {
    // QDialog's destructor hides the window, which moves the focus: nothing may call back into this
    // form from there, nor any handler of its controls.
    markDestroying(this);
    // Qt would drop this connection only in QObject's destructor, after the form's own members,
    // which focusChanged uses, are gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    qApp->removeEventFilter(this);
}

namespace {
const char* const kDestroyingProperty = "kelmoDestroying";
}  // namespace

void Form::markDestroying(QWidget* window) {
    window->setProperty(kDestroyingProperty, true);
}

// Looks at the top-level window, so a control gets the answer for the form it sits in; null gives
// false.
bool Form::destroying(const QWidget* widget) {
    // A dynamic property, readable until QObject's own destructor runs.
    return widget && widget->window()->property(kDestroyingProperty).toBool();
}

void FormReleaser::operator()(Form* form) const {
    // release() rethrows what onDestroy throws, so it runs under guard here.
    Application::instance().guard([form] { form->release(); });
}

void Form::runCreate() {
    onCreate();
}

void Form::release() {
    if (!destroyed_) {
        // Set before the call, so that a release() made from within onDestroy does not run the
        // handler again.
        destroyed_ = true;
        try {
            onDestroy();
        } catch (...) {
            // A failing onDestroy does not keep the form alive: it is deleted first, then the
            // exception goes on to the caller. No member may be touched after the delete.
            markDestroying(this);
            delete this;
            throw;
        }
    }
    markDestroying(this);
    delete this;
}

void Form::release(QWidget* widget) {
    if (auto* form = qobject_cast<Form*>(widget))
        form->release();
    else
        delete widget;
}

// ---------------------------------------------------------------- showing and closing

ModalResult Form::showModal() {
    // Clears the result of an earlier showing; a loop that ends without one reports Cancel. The
    // scope guard lowers the loop count even when an exception leaves this method.
    modalResult_ = ModalResult::None;
    ++modalLoop_;
    const auto leave = qScopeGuard([this] { --modalLoop_; });
    setWindowModality(Qt::ApplicationModal);
    exec();
    if (modalResult_ == ModalResult::None) modalResult_ = ModalResult::Cancel;
    return modalResult_;
}

void Form::setModalResult(ModalResult result) {
    modalResult_ = result;
    // Setting None only clears the result, and outside a modal loop the value is just stored;
    // otherwise it asks the form to close, which the close handlers can still refuse.
    if (result != ModalResult::None && inModalLoop()) closeForm();
}

void Form::closeForm() {
    close();
}

void Form::done(int result) {
    modalResult_ = ModalResult(result);
    close();
}

// QDialog calls this to dismiss the dialog; going through close() makes the close handlers run
// here too.
void Form::reject() {
    close();
}

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored,
    // and do not count as a new showing.
    if (!event->spontaneous()) Application::instance().guard([this] { onShow(); });
}

void Form::closeEvent(QCloseEvent* event) {
    if (closing_) return;
    bool canClose = true;
    // A query that fails counts as a refusal, so the window stays open; below, a failing onClose
    // likewise turns the action into None.
    if (!Application::instance().guard([&] { onCloseQuery(canClose); }) || !canClose) {
        event->ignore();
        return;
    }
    CloseAction action = CloseAction::Hide;
    if (!Application::instance().guard([&] { onClose(action); })) action = CloseAction::None;
    switch (action) {
        case CloseAction::None:
            event->ignore();
            return;
        case CloseAction::Minimize:
            event->ignore();
            showMinimized();
            return;
        case CloseAction::Hide:
        case CloseAction::Free:
            break;
    }
    if (inModalLoop()) {
        if (modalResult_ == ModalResult::None) modalResult_ = ModalResult::Cancel;
        setResult(int(modalResult_));
    }
    event->accept();  // the window hides, which also ends a modal loop
    if (action == CloseAction::Free) {
        // Deletion waits for the event loop because this handler and its callers still use the
        // form. The QPointer covers a form deleted before the queued call runs.
        QPointer<Form> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) Application::instance().guard([&] { self->release(); });
            },
            Qt::QueuedConnection);
    }
}

bool Form::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) Application::instance().guard([this] { onActivate(); });
    return QDialog::event(event);
}

// ---------------------------------------------------------------- keys

namespace {

// Gives the character for onKeyPress: control codes for Enter, Esc and Backspace, else the first
// printable character of the text. Keys such as F5 yield a null character.
QChar charOf(int key, const QString& text) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QChar(13);
        case Qt::Key_Escape:
            return QChar(27);
        case Qt::Key_Backspace:
            return QChar(8);
        default:
            break;
    }
    if (!text.isEmpty() && text.at(0).isPrint()) return text.at(0);
    return QChar();
}

}  // namespace

// Offers a key to the popup menus from the target up to the form, then to onKeyDown, then to
// onKeyPress. True means the key is used up and the control does not get it; a handler does this
// by zeroing the key or character, and a failed handler has the same effect.
bool Form::dispatchKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // Keypad Enter and keypad digits are treated like the main keys, so one shortcut matches both.
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    modifiers &= ~Qt::KeypadModifier;
    const QKeySequence keys(QKeyCombination(modifiers, Qt::Key(key)));
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (PopupMenu* menu = popupMenu(w); menu && menu->dispatchShortcut(keys)) return true;
        if (w == this) break;
    }
    // Without key preview, the form's own key handlers see only keys aimed at the form itself.
    if (!keyPreview_ && target != this) return false;
    int k = key;
    if (!Application::instance().guard([&] { onKeyDown(k, modifiers); }) || k == 0) return true;
    QChar c = charOf(key, text);
    if (c.isNull()) return false;
    if (!Application::instance().guard([&] { onKeyPress(c); }) || c.isNull()) return true;
    return false;
}

void Form::takeActivation() {
    if (isActiveWindow() || !isVisible()) return;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(this);
    QT_WARNING_POP
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this) return false;
    const bool wasActive = isActiveWindow();
    takeActivation();
    if (type != QEvent::KeyPress) return false;
    // Keys travel up to the parents when a child ignores them; serve each key once, at its target: the
    // focused control, or the window when none has the focus (as when it was not active yet).
    QWidget* focus = QApplication::focusWidget();
    // The last case is a key sent to the window while it was inactive: takeActivation may just
    // have given the focus to a child, yet the key still has to be served here.
    const bool atTarget = w == (focus && focus->window() == this ? focus : this) || (!wasActive && w == this);
    if (!atTarget) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    return dispatchKey(w, key->key(), key->modifiers(), key->text());
}

void Form::keyPressEvent(QKeyEvent* event) {
    // No dialog defaults: Esc and Enter mean what the window's menus and handlers say.
    event->ignore();
}

// ---------------------------------------------------------------- focus and exits

QWidget* Form::activeControl() const {
    // The window's focus child, also while another window (a dialog) is active over it.
    QWidget* f = focusWidget();
    if (!f || f == this) return nullptr;
    return controlOf(f);
}

// Maps an inner widget, such as the editor inside a composite control, to the nearest ancestor
// that is a DataControl or has an exit handler. With no such ancestor the widget itself is
// returned.
QWidget* Form::controlOf(QWidget* widget) const {
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        if (dynamic_cast<DataControl*>(w) || exitHandlers_.contains(w)) return w;
    }
    return widget;
}

void Form::setExitHandler(QWidget* control, std::function<void()> handler) {
    if (handler)
        exitHandlers_[control] = std::move(handler);
    else
        exitHandlers_.remove(control);
}

std::function<void()> Form::exitHandler(QWidget* control) const {
    return exitHandlers_.value(control);
}

std::function<void()> Form::takeExitHandler(QWidget* control) {
    return exitHandlers_.take(control);
}

void Form::leaveControl(QWidget* control) {
    // The edit is written first, so the exit handler sees the committed value; if the commit
    // throws, the handler does not run.
    if (auto* data = dynamic_cast<DataControl*>(control)) data->commitEdit();
    if (const auto handler = exitHandlers_.value(control)) handler();
}

void Form::focusChanged(QWidget* old, QWidget* now) {
    // Both widgets must exist and the new one must be in this form, so switching to another window
    // does not count as leaving a control.
    if (inExit_ || !old || !now || now->window() != this) return;
    QWidget* control = controlOf(old);
    if (!control || control == this || control->window() != this) return;
    if (control == now || control->isAncestorOf(now)) return;  // still inside the same control
    // The exit handler may delete the control, so the focus returns after a failure only if it
    // still exists.
    QPointer<QWidget> left(control);
    // Stays set while the focus is put back, or that move would start another exit.
    inExit_ = true;
    const bool ok = Application::instance().guard([&] { leaveControl(control); });
    if (!ok && left) focusControl(left);
    inExit_ = false;
}

void Form::clearActiveControl() {
    QWidget* control = activeControl();
    if (!control) return;
    // The exit runs here so that its failure reaches the caller; the focus stays where it was.
    inExit_ = true;
    try {
        leaveControl(control);
    } catch (...) {
        inExit_ = false;
        throw;
    }
    // Still under inExit_, so that focusChanged does not run the same exit a second time.
    setFocus(Qt::OtherFocusReason);
    inExit_ = false;
}

void Form::selectNext(bool forward) {
    focusNextPrevChild(forward);
}

}  // namespace ui
