/*
 * Shows an application-modal message box and turns the button pressed into a ModalResult.
 * messageDlg() adds the requested buttons in a fixed order and notes in a map the result each
 * stands for. It blocks in exec() until the box closes; when no button in the map was clicked, the
 * result is derived from the set of buttons.
 */
#include "platform/ui/MessageDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace ui {

QString messageTitle(MsgKind kind) {
    switch (kind) {
        case MsgKind::Error:
            return QStringLiteral("Erro");
        case MsgKind::Warning:
            return QStringLiteral("Advertência");
        case MsgKind::Information:
            return QStringLiteral("Informação");
        case MsgKind::Confirmation:
            return QStringLiteral("Confirmação");
    }
    return QString();
}

// The ampersand marks the access key, so Alt+S answers "&Sim" and Alt+N "&Não".
QString buttonCaption(MsgButton button) {
    switch (button) {
        case mbOK:
            return QStringLiteral("OK");
        case mbYes:
            return QStringLiteral("&Sim");
        case mbNo:
            return QStringLiteral("&Não");
        case mbCancel:
            return QStringLiteral("Cancela");
    }
    return QString();
}

ModalResult messageDlg(const QString& text, MsgKind kind, unsigned buttons, QWidget* parent) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
        case MsgKind::Error:
            icon = QMessageBox::Critical;
            break;
        case MsgKind::Warning:
            icon = QMessageBox::Warning;
            break;
        case MsgKind::Information:
            icon = QMessageBox::Information;
            break;
        case MsgKind::Confirmation:
            icon = QMessageBox::Question;
            break;
    }
    // This can still be null when no window of the application is active; the box then has no
    // parent.
    if (!parent) parent = QApplication::activeWindow();
    // A carriage return breaks the line as line feeds do.
    QString shown = text;
    // The pair is replaced before the lone carriage return, or each CRLF would give two line
    // breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, messageTitle(kind), shown, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MessageDialog"));
    box.setWindowModality(Qt::ApplicationModal);

    struct Choice {
        MsgButton button;
        QMessageBox::ButtonRole role;
        ModalResult result;
    };
    // The order here decides the default button: the first one present gets it. mbYes | mbNo (6)
    // makes Yes the default, mbOK | mbCancel (9) makes it OK.
    const Choice choices[] = {{mbYes, QMessageBox::YesRole, ModalResult::Yes},
                              {mbNo, QMessageBox::NoRole, ModalResult::No},
                              {mbOK, QMessageBox::AcceptRole, ModalResult::Ok},
                              {mbCancel, QMessageBox::RejectRole, ModalResult::Cancel}};
    std::map<QAbstractButton*, ModalResult> results;
    QPushButton* first = nullptr;
    for (const Choice& c : choices) {
        if (!(buttons & c.button)) continue;
        QPushButton* b = box.addButton(buttonCaption(c.button), c.role);
        b->setObjectName(buttonCaption(c.button));
        results[b] = c.result;
        if (!first) first = b;
    }
    // No known bit was set, as with buttons = 0. An OK button is added so the box can be answered,
    // and `buttons` is updated because the fallback at the end reads it.
    if (!first) {
        first = box.addButton(buttonCaption(mbOK), QMessageBox::AcceptRole);
        results[first] = ModalResult::Ok;
        buttons = mbOK;
    }
    box.setDefaultButton(first);
    box.exec();
    auto it = results.find(box.clickedButton());
    if (it != results.end()) return it->second;
    // Closed without a button (Esc or the title bar).
    if (buttons & mbCancel) return ModalResult::Cancel;
    // Cancel wins over No: Yes, No and Cancel together (14) give Cancel, Yes and No (6) give No.
    if (buttons & mbNo) return ModalResult::No;
    return ModalResult::Ok;
}

}  // namespace ui
