#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <exception>

namespace errors {

// The library's error dialog: shows the readable text that the database gives for an exception's
// message, keeps the raw message for support, and takes accounting failures to the inconsistency
// viewer instead. Its Translate is the application's exception handler.
class TF_Erro : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    ui::ToolButton* SpeedButton1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Copiarinformaestcnicas1;
    ui::MenuItem* Fechar1;
    // The raw message of the last exception translated through the database.
    QString sMensagemTecnica;

    void Translate(std::exception_ptr error);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // Text put on the clipboard by "Copiar informações técnicas".
    QString technicalText() const;

private:
    void accountingPath();
    // The text the database gives for a message; the message itself when the database cannot be
    // asked or the error is the layer's own.
    static QString readableMessage(std::exception_ptr error, const QString& message);
};

// The single instance, created at load and freed by LibExit.
extern TF_Erro* F_Erro;

}  // namespace errors
