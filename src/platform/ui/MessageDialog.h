#pragma once

#include <QString>

class QWidget;

namespace ui {

enum class MsgKind { Error, Warning, Information, Confirmation };

// Buttons of a message dialog, combinable.
enum MsgButton : unsigned {
    mbOK = 1u << 0,
    mbYes = 1u << 1,
    mbNo = 1u << 2,
    mbCancel = 1u << 3,
};

// Results of modal windows and message dialogs.
enum class ModalResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Shows a real modal message dialog with the system's Portuguese title for its kind ("Erro",
// "Advertência", "Informação", "Confirmação") and buttons ("OK", "&Sim", "&Não", "Cancela").
// Closing it without a button gives Cancel (or No / OK when those are the only buttons).
ModalResult messageDlg(const QString& text, MsgKind kind, unsigned buttons, QWidget* parent = nullptr);

// Title of a message dialog of that kind.
QString messageTitle(MsgKind kind);
// Caption of a message dialog button.
QString buttonCaption(MsgButton button);

}  // namespace ui
