#include "framework/C_Global_Form.h"

#include <QVBoxLayout>

namespace framework {

TF_Global_Form::TF_Global_Form(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Global_Form"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(400, 212);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel_ToolBar = new ui::ToolPanel(this);
    ToolBar1 = Panel_ToolBar->toolBar();
    column->addWidget(Panel_ToolBar);
    column->addStretch(1);
}

void TF_Global_Form::B_SairClick() { closeForm(); }

}  // namespace framework
