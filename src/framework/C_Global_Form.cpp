/*
 * Builds the base window's tool panel and closes the form on exit; the trailing stretch takes the
 * spare height, keeping the panel at the top.
 */
#include "framework/C_Global_Form.h"

#include <QVBoxLayout>

namespace framework {

TF_Global_Form::TF_Global_Form(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Global_Form"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(400, 212);
    Panel_ToolBar = ui::ToolPanel::acrossTopOf(this);
    ToolBar1 = Panel_ToolBar->toolBar();
    static_cast<QVBoxLayout*>(layout())->addStretch(1);
}

void TF_Global_Form::B_SairClick() { closeForm(); }

}  // namespace framework
