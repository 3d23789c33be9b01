/*
 * Builds the second base window: a tool panel at the top, a narrow spacer on its tool bar and a
 * stretch that takes the remaining height.
 */
#include "framework/C_Global_Form5.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace framework {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(398, 210);
    Panel_ToolBar = ui::ToolPanel::acrossTopOf(this);
    ToolBar1 = Panel_ToolBar->toolBar();
    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    // Index 0 keeps the spacer left of the buttons that subclasses append later.
    static_cast<QHBoxLayout*>(ToolBar1->layout())->insertWidget(0, Panel_Separator_1);
    static_cast<QVBoxLayout*>(layout())->addStretch(1);
}

}  // namespace framework
