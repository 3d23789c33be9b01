#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/ToolBar.h"

namespace framework {

// First-generation base window: the white tool panel across the top.
class TF_Global_Form : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form(QWidget* parent = nullptr);

    ui::ToolPanel* Panel_ToolBar;
    QWidget* ToolBar1;

    virtual void B_SairClick();
};

}  // namespace framework
