#pragma once

#include "framework/C_Global_Form.h"
#include "platform/ui/Menu.h"

namespace framework {

// First-generation single-record window: "&Sair" with Esc, Enter moving between fields (also
// out of a memo), key preview on.
class TF_Single_Form : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Single_Form(QWidget* parent = nullptr);

    ui::ToolButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    void B_SairClick() override;
    virtual void Sair1Click();
    virtual void FormCreate();
    virtual void FormKeyPress(QChar& key);
    virtual void FormShow() {}
    virtual void FormDestroy() {}

protected:
    void onCreate() override { FormCreate(); }
    void onShow() override { FormShow(); }
    void onDestroy() override { FormDestroy(); }
    void onKeyPress(QChar& key) override { FormKeyPress(key); }
};

}  // namespace framework
