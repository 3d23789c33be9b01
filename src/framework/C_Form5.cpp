/*
 * Sets up a single-record window on top of the base tool panel and routes every way out through
 * one path. Esc or the popup item runs Sair1Click, which clicks B_Sair, whose handler calls the
 * virtual B_SairClick to close the form, so a subclass overrides the exit once.
 */
#include "framework/C_Form5.h"

#include "framework/FormKeys.h"
#include "platform/ui/Application.h"

#include <QHBoxLayout>

namespace framework {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setKeyPreview(true);
    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), 65, 26);
    B_Sair->setHint(QStringLiteral("Fechar a tela"), true);
    B_Sair->onClick = [this] { B_SairClick(); };
    PopupMenu3 = new ui::PopupMenu(QStringLiteral("PopupMenu3"), this);
    Sair1 = PopupMenu3->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                                [this] { Sair1Click(); });
    ui::setPopupMenu(this, PopupMenu3);
}

void TF_Single_Form5::B_SairClick() { closeForm(); }

void TF_Single_Form5::Sair1Click() { B_Sair->click(); }

void TF_Single_Form5::FormCreate() { ui::Application::processMessages(); }

// LineBreak leaves Enter in a memo untouched, while in other edit fields it is consumed and moves
// the focus.
void TF_Single_Form5::FormKeyPress(QChar& key) { enterMovesToNextControl(*this, key, MemoEnter::LineBreak); }

}  // namespace framework
