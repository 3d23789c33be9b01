#pragma once

#include "platform/db/Query.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/Translator.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace framework {

// State of one component saved by the view-only lock. Entry 0 of the list keeps the window's
// show handler; the others keep a tool button's or menu item's enabled state or a data grid's
// read-only state.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;  // "TSpeedButton", "TMenuItem" or "TDBGrid"
    bool Enabled = false;
    bool ReadOnly = false;
    std::function<void()> OnShow;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void(int&, Qt::KeyboardModifiers)> OnKeyDown;
};

// Entry 0 for the window, 512 for controls.
using TSavedObjects = std::array<TSavedObject, 513>;

// Modal editor of the current record of a browse form's main query (cached updates with an update
// object). It inserts, changes, deletes or only shows the record, and saves it in a transaction of
// the query's database: the focused field's exit check, post, apply, commit, clear the cache.
// Enter moves between fields; closing with unsaved changes asks whether to save; a user without
// update permission gets the window with its save commands locked.
class TF_DetailGrid2 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget* parent = nullptr);
    ~TF_DetailGrid2() override;

    ui::ToolPanel* Panel_ToolBar;
    QWidget* ToolBar1;
    ui::ToolButton* B_Novo;
    ui::ToolButton* B_Grava;
    ui::ToolButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Grava1;
    ui::MenuItem* Sair1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;
    std::unique_ptr<ui::Translator> siLang_F_DetailGrid2;

    // The dataset being edited; set by every entry operation, not owned.
    db::Query* MainTable = nullptr;
    // Receives the focus when the window is shown.
    QWidget* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // Called inside the save (false) or delete (true) transaction after the change was applied,
    // before the commit.
    std::function<void(bool)> OnCommit;

    // Used entries of the saved states, entry 0 included; 0 when nothing is saved.
    int SavedObjectsCount = 0;
    // The next activation locks the window for viewing only.
    bool SaveObjectsNow = false;
    const TSavedObjects& savedObjects() const { return SavedObjects; }

    // --- entry operations; the first, second and fourth show the window modally
    void NovoRegistro(db::Query& MTable);
    void AlteraRegistro(db::Query& MTable);
    void ExcluiRegistro(db::Query& MTable);
    void ConsultaRegistro(db::Query& MTable);

    // How the window was opened last: what it may do with the record.
    enum class Opening { New, Change, ViewOnly, Consult };
    // Whether the record shown may be written: the window was opened for a new record or for a change
    // by a user with the right to change, and does not lock the record (a descendant disables "&Grava"
    // for a record it locks). Saving a record that may not be written writes nothing.
    bool recordWritable() const;

    // --- record operations
    virtual void Novo();
    virtual void Grava();
    void Altera();
    void Cancela();
    void ExecutaOnExit();

    // --- handlers
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Grava1Click();
    virtual void Sair1Click();
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormActivate();
    virtual void FormKeyPress(QChar& Key);
    virtual void FormClose(ui::CloseAction& Action);

protected:
    void onCreate() override { FormCreate(); }
    void onShow() override;
    void onActivate() override { FormActivate(); }
    void onKeyPress(QChar& key) override { FormKeyPress(key); }
    void onClose(ui::CloseAction& action) override { FormClose(action); }

    // The translated strings that say a record was changed or deleted by someone else since it was
    // read, and that another user holds it; a descendant names its own kind of record with addString
    // on siLang_F_DetailGrid2.
    static constexpr const char* kRegistroAlterado = "IDS_REGISTRO_ALTERADO";
    static constexpr const char* kRegistroEmUso = "IDS_REGISTRO_EM_USO";

private:
    // After a failed save or delete was rolled back: a record that someone else changed or deleted
    // since it was read, or holds now, is said so and the action stops silently; other failures go on.
    void refuseForOtherUsers(const std::exception_ptr& failure);
    // A deadlock or serialization failure: the server rolled the transaction back, and running it
    // again may well succeed.
    static bool retryable(const std::exception_ptr& failure);
    static QStringList fieldTexts(db::Dataset& table);
    bool changedSinceShown() const;
    std::optional<QStringList> shownValues_;  // the record opened for a change, as the window showed it
    static constexpr int kSaveAttempts = 3;
    void readPermissions();
    void restoreSavedStates();
    void lockForViewing();
    TSavedObject& saveState(QObject* component, const QString& className);

    TSavedObjects SavedObjects;
    // Set by each entry operation.
    Opening opening_ = Opening::New;
    // The window's show handler; detached while the window is locked for viewing.
    std::function<void()> showHandler_;
};

}  // namespace framework
