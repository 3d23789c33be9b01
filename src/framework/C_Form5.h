#pragma once

#include "framework/C_Global_Form5.h"
#include "platform/ui/Menu.h"

namespace framework {

// Second-generation single-record window: "&Sair" with Esc, Enter moving between fields (a memo
// keeps its Enter), key preview on.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    ui::ToolButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    virtual void B_SairClick();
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
