#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/ToolBar.h"

namespace framework {

// Second-generation base window: the white tool panel with a spacer on its tool bar.
class TF_Global_Form5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    ui::ToolPanel* Panel_ToolBar;
    QWidget* ToolBar1;
    QWidget* Panel_Separator_1;
};

}  // namespace framework
