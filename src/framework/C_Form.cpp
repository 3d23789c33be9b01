/*
 * Sets up a plain window that closes by a button or by Escape and moves between controls with
 * Enter, adding these to the tool bar and handlers it takes from TF_Global_Form.
 */
#include "framework/C_Form.h"

#include "framework/FormKeys.h"
#include "platform/ui/Application.h"

namespace framework {

TF_Single_Form::TF_Single_Form(QWidget* parent) : TF_Global_Form(parent) {
    setObjectName(QStringLiteral("F_Single_Form"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Lets the form see keys before the focused control does, which FormKeyPress needs to turn
    // Enter into a move.
    setKeyPreview(true);
    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), 80, 26);
    B_Sair->setHint(QStringLiteral("Cerra la pantalla"), true);
    B_Sair->onClick = [this] { B_SairClick(); };
    PopupMenu3 = new ui::PopupMenu(QStringLiteral("PopupMenu3"), this);
    Sair1 = PopupMenu3->addItem(QStringLiteral("Sair1"), QStringLiteral("&Salir"), QKeySequence(Qt::Key_Escape),
                                [this] { Sair1Click(); });
    ui::setPopupMenu(this, PopupMenu3);
}

void TF_Single_Form::B_SairClick() { TF_Global_Form::B_SairClick(); }

// Goes through the button, so Escape and a mouse click share one path to B_SairClick.
void TF_Single_Form::Sair1Click() { B_Sair->click(); }

void TF_Single_Form::FormCreate() { ui::Application::processMessages(); }

void TF_Single_Form::FormKeyPress(QChar& key) { enterMovesToNextControl(*this, key, MemoEnter::NextControl); }

}  // namespace framework
