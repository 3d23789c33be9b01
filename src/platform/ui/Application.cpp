/*
 * Turns exceptions into what the user sees and keeps the widgets that the application object owns.
 * Handlers run inside guard(), which hands an escaping exception to handleException(); that tries
 * the installed handler first and falls back to a message box with the text from
 * exceptionMessage(). An Abort ends either step without a message. releaseOwned() passes each
 * release through the same guard, so one that fails does not stop the rest.
 */
#include "platform/ui/Application.h"

#include "platform/ui/Form.h"

#include "platform/db/Values.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

namespace ui {

QString exceptionMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::DatabaseError& e) {
        // A cause with a message of its own replaces the error's text; an empty one leaves it.
        const QString known = db::causeMessage(e.cause());
        return known.isEmpty() ? e.message() : known;
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

Application& Application::instance() {
    // Goes with the library: at its unload or at the end of the program.
    static Application app;
    return app;
}

bool Application::guard(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const Abort&) {
        return false;
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

void Application::handleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        return;
    } catch (...) {
    }
    if (handler_) {
        try {
            handler_(error);
            return;
        } catch (const Abort&) {
            return;
        } catch (...) {
            error = std::current_exception();  // the handler itself failed: show its error plainly
        }
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Erro"), exceptionMessage(error), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

void Application::processMessages() {
    QCoreApplication::processEvents();
}

void Application::adopt(QWidget* widget) {
    owned_.emplace_back(widget);
}

void Application::releaseOwned() {
    while (!owned_.empty()) {
        // The entry leaves the list before its release, so a release that adopts further widgets
        // appends to a consistent list and the loop takes those too. The pointer is null for a
        // widget destroyed earlier.
        QPointer<QWidget> w = owned_.back();
        owned_.pop_back();
        if (w) guard([&] { Form::release(w.data()); });
    }
}

std::vector<QWidget*> Application::owned() const {
    std::vector<QWidget*> list;
    for (const auto& w : owned_)
        if (w) list.push_back(w.data());
    return list;
}

WaitCursor::WaitCursor() {
    // Without a GUI application object there is no cursor to change. Override cursors stack, so
    // nested instances each take back their own.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace ui
