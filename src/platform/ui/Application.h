#pragma once

#include "platform/db/Values.h"

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace ui {

struct FormReleaser;

// The silent abort: ends a handler and shows nothing.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abort() {
    throw Abort();
}

// The library's one error type, with a message for the user.
using Error = db::Error;

// Message of any exception, as shown to the user.
QString exceptionMessage(std::exception_ptr error);

// The library's application object: the exception handler, the guard around every handler that
// a user's action or the event loop starts, and the forms it owns.
class Application {
public:
    static Application& instance();

    // Receives every exception that escapes a guarded handler, except Abort. Without a handler
    // a plain error box shows the message.
    using ExceptionHandler = std::function<void(std::exception_ptr)>;
    void setExceptionHandler(ExceptionHandler handler) { handler_ = std::move(handler); }
    const ExceptionHandler& exceptionHandler() const { return handler_; }

    // Runs a handler started by the user or the event loop: Abort ends it silently, any other
    // exception goes to the exception handler. Returns false when the handler did not complete.
    bool guard(const std::function<void()>& handler);
    // Reports an exception as the guard does.
    void handleException(std::exception_ptr error);

    // Lets the event loop process what is pending.
    static void processMessages();

    // Widgets owned by the application object: released by releaseOwned() in reverse order of
    // adoption, unless they were destroyed before.
    void adopt(QWidget* widget);
    // Takes a form from its owner (Form::create) and returns it.
    template <class T>
    T* adopt(std::unique_ptr<T, FormReleaser> form) {
        T* widget = form.release();
        adopt(static_cast<QWidget*>(widget));
        return widget;
    }
    void releaseOwned();
    std::vector<QWidget*> owned() const;

private:
    Application() = default;
    ExceptionHandler handler_;
    std::vector<QPointer<QWidget>> owned_;
};

// Shows the database-wait cursor while it lives, on every path.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ui
