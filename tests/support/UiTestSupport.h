#pragma once

// Helpers for tests that drive windows: answering modal dialogs, finding controls, typing and keys.

#include "platform/ui/Form.h"
#include "platform/ui/MessageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

namespace testsupport {

// Answers the modal windows that a step opens, in order: a message dialog by its text (and kind),
// choosing a button by caption; any other modal window by object name, with an action. An
// unexpected modal window fails the test and is closed so that the step can go on.
class DialogAnswerer : public QObject {
public:
    DialogAnswerer() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    ~DialogAnswerer() override {
        for (const Expectation& e : pending_) ADD_FAILURE() << "expected dialog not shown: " << e.what.toStdString();
    }

    DialogAnswerer& answer(const QString& text, ui::MsgKind kind, const QString& button) {
        pending_.push_back({text, kind, button, {}, false});
        return *this;
    }
    // A message dialog whose text contains `part`.
    DialogAnswerer& answerContaining(const QString& part, ui::MsgKind kind, const QString& button) {
        pending_.push_back({part, kind, button, {}, true});
        return *this;
    }
    // A modal window (not a message dialog) with this object name; the action must close it.
    DialogAnswerer& onWindow(const QString& objectName, std::function<void(QWidget*)> action) {
        pending_.push_back({objectName, std::nullopt, QString(), std::move(action), false});
        return *this;
    }

    bool done() const { return pending_.empty(); }
    // Texts of every message dialog seen, in order.
    QStringList seen;

private:
    struct Expectation {
        QString what;
        std::optional<ui::MsgKind> kind;
        QString button;
        std::function<void(QWidget*)> action;
        bool contains;
    };

    static std::optional<ui::MsgKind> kindOf(const QMessageBox* box) {
        switch (box->icon()) {
            case QMessageBox::Critical: return ui::MsgKind::Error;
            case QMessageBox::Warning: return ui::MsgKind::Warning;
            case QMessageBox::Information: return ui::MsgKind::Information;
            case QMessageBox::Question: return ui::MsgKind::Confirmation;
            default: return std::nullopt;
        }
    }

    bool matches(const Expectation& e, QWidget* modal, QMessageBox* box) const {
        if (box && !e.action) {
            const bool textOk = e.contains ? box->text().contains(e.what) : box->text() == e.what;
            return textOk && (!e.kind || kindOf(box) == e.kind);
        }
        return !box && e.action && modal->objectName() == e.what;
    }

    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == handled_ || !modal->isVisible()) {
            candidate_ = nullptr;
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (pending_.empty() || !matches(pending_.front(), modal, box)) {
            // A window can be modal for a moment and close itself (a search that accepts its only
            // row at once): only one that stays up unanswered is unexpected.
            if (candidate_ != modal) {
                candidate_ = modal;
                since_.start();
                return;
            }
            if (since_.elapsed() < kGraceMs) return;
            handled_ = modal;
            if (box) seen << box->text();
            return unexpected(modal, box);
        }
        handled_ = modal;
        candidate_ = nullptr;
        if (box) seen << box->text();
        Expectation e = pending_.front();
        if (box && !e.action) {
            pending_.pop_front();
            EXPECT_EQ(box->windowTitle(), ui::messageTitle(e.kind.value_or(ui::MsgKind::Information)));
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == e.button) {
                    QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
                    return;
                }
            }
            ADD_FAILURE() << "dialog \"" << box->text().toStdString() << "\" has no button " << e.button.toStdString();
            box->reject();
            return;
        }
        pending_.pop_front();
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, modal, [target, action = e.action] {
            // On a real X server a window shown is active a moment later; until then it has no focus,
            // which the action may look at.
            if (target && !target->isActiveWindow()) (void)QTest::qWaitForWindowActive(target);
            if (target) action(target);
        });
    }

    void unexpected(QWidget* modal, QMessageBox* box) {
        ADD_FAILURE() << "unexpected modal window " << modal->objectName().toStdString() << ": "
                      << (box ? box->text().toStdString() : std::string());
        if (box)
            box->reject();
        else
            modal->close();
    }

    static constexpr int kGraceMs = 1000;
    QTimer timer_;
    QPointer<QWidget> handled_;
    QPointer<QWidget> candidate_;
    QElapsedTimer since_;
    std::deque<Expectation> pending_;
};

template <class T = QWidget>
T* control(const QWidget* root, const QString& name) {
    T* w = root->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << "no control " << name.toStdString();
    return w;
}

// Gives the focus to a widget of a shown window, as a click would.
inline void focus(QWidget* widget) {
    QWidget* window = widget->window();
    window->activateWindow();
    // On a real X server the activation arrives later (after a dialog closed, say), and until it
    // does the focus moves without focus events: no control would be left.
    if (!window->isActiveWindow()) (void)QTest::qWaitForWindowActive(window);
    widget->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// Types text into a widget, giving it the focus first.
inline void type(QWidget* widget, const QString& text) {
    focus(widget);
    QTest::keyClicks(widget, text);
}

// Replaces the whole text of an edit by typing.
inline void retype(QLineEdit* edit, const QString& text) {
    focus(edit);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Presses a key on the focused widget of the window, as the keyboard would.
inline void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != window) target = window;
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QApplication::processEvents();
}

}  // namespace testsupport
