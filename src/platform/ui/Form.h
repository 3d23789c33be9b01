#pragma once

#include "platform/ui/MessageDialog.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

namespace ui {

class PopupMenu;

enum class CloseAction { None, Hide, Free, Minimize };

// A data-aware control that holds text typed by the user until it is written into its field.
class DataControl {
public:
    virtual ~DataControl() = default;
    // Writes pending text into the field; raises when the text does not convert.
    virtual void commitEdit() = 0;
};

class Form;

// Releases a form (its onDestroy first) when the owner lets it go; a failure of onDestroy goes to
// the application's exception handler.
struct FormReleaser {
    void operator()(Form* form) const;
};

// Owner of a form made with Form::create.
template <class T>
using FormPtr = std::unique_ptr<T, FormReleaser>;

// A window of the system: events of its life (create, show, activate, close, destroy), modal and
// modeless showing, key preview, the shortcuts of its popup menus, and the exit of its fields.
//
// Create forms with Form::create<T>(...) so that onCreate runs once the object is complete; the
// owner it returns releases the form, so that onDestroy runs before the object goes. A form the
// application adopts (Application::adopt) is released at the library's exit if it still exists.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    template <class T, class... Args>
    static FormPtr<T> create(Args&&... args) {
        std::unique_ptr<T> form(new T(std::forward<Args>(args)...));  // plainly deleted if onCreate fails
        form->runCreate();
        return FormPtr<T>(form.release());
    }
    // Runs onDestroy (once) and deletes the form.
    void release();
    // Releases any widget; a Form gets its onDestroy first.
    static void release(QWidget* widget);
    // The window of `widget` is being destroyed (released or deleted): no handler of it may run.
    static bool destroying(const QWidget* widget);

    // --- showing
    ModalResult showModal();
    bool inModalLoop() const { return modalLoop_ > 0; }
    ModalResult modalResult() const { return modalResult_; }
    // Setting a result other than None closes a window shown modally.
    void setModalResult(ModalResult result);
    // Closes as the user would: close query, close event, then hide or free.
    void closeForm();

    // --- keyboard
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }
    // Serves a key as the window does: the popup menus' shortcuts from the focused control up to
    // the window, then key preview. Returns true when consumed. Used by the event filter and tests.
    bool dispatchKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text);

    // --- focus and exits
    QWidget* activeControl() const;
    // The focus goes to the window itself: the control being edited is left (its exit runs).
    void clearActiveControl();
    // Moves the focus to the next (or previous) control in tab order.
    void selectNext(bool forward = true);
    void setExitHandler(QWidget* control, std::function<void()> handler);
    std::function<void()> exitHandler(QWidget* control) const;
    // Detaches and returns the exit handler of a control.
    std::function<void()> takeExitHandler(QWidget* control);
    // The control that owns `widget` for focus purposes (the edit around an inner line edit).
    QWidget* controlOf(QWidget* widget) const;

    // Handlers of this window's events, overridden by descendants.
protected:
    virtual void onCreate() {}
    virtual void onShow() {}
    virtual void onActivate() {}
    virtual void onCloseQuery(bool& canClose) { (void)canClose; }
    virtual void onClose(CloseAction& action) { (void)action; }
    virtual void onDestroy() {}
    // A key the window sees before the focused control (with key preview) or that reaches the
    // window itself; set `key` to 0 to consume it.
    virtual void onKeyDown(int& key, Qt::KeyboardModifiers modifiers) { (void)key, (void)modifiers; }
    virtual void onKeyPress(QChar& key) { (void)key; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    void reject() override;

private:
    void runCreate();
    static void markDestroying(QWidget* window);
    // Input that reaches this window while the application takes another (or none) for the active
    // one makes it active first: on X without a window manager a window is not activated again
    // after a dialog over it closed, and the focus would move inside it without focus events, so
    // that no field is left and no exit runs.
    void takeActivation();
    void focusChanged(QWidget* old, QWidget* now);
    void leaveControl(QWidget* control);

    bool keyPreview_ = false;
    bool destroyed_ = false;
    bool inExit_ = false;
    bool closing_ = false;
    int modalLoop_ = 0;
    ModalResult modalResult_ = ModalResult::None;
    QHash<QWidget*, std::function<void()>> exitHandlers_;
};

}  // namespace ui
