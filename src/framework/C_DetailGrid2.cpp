/*
 * Runs a modal editing window over the current record of a query that belongs to the caller. The
 * entry operations store the query and the opening mode; for a new or changed record they also
 * start the insert or edit, and cancel whatever is still unsaved once the window closes. Saving
 * and deleting follow one path: transaction, apply, OnCommit, commit, and only then is the update
 * cache cleared, so a failure can still be undone or tried again. Without the update right,
 * activation saves and switches off the controls, and the next NovoRegistro or AlteraRegistro puts
 * them back.
 */
#include "framework/C_DetailGrid2.h"

#include "framework/FormKeys.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlFocus.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataControls.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Funcoes.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

#include <stdexcept>
#include <typeinfo>

namespace framework {

namespace {

// These names are the key between saveState, which files a control under one of them, and
// restoreSavedStates, which chooses its cast by them. Both sides must use the same constants, or a
// control stays locked.
const QString kSpeedButton = QStringLiteral("TSpeedButton");
const QString kMenuItem = QStringLiteral("TMenuItem");
const QString kDBGrid = QStringLiteral("TDBGrid");

// Accepts null and answers false, so a window that sets no FirstTabField needs no check of its
// own.
bool canFocus(const QWidget* control) {
    return control && ui::isShown(control) && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

// Compares the dynamic type itself, so an object of a derived class does not match, as it would
// with qobject_cast. The pointer must not be null: typeid on a dereferenced null pointer throws
// std::bad_typeid.
template <class T>
bool isExactly(const QObject* object) {
    return typeid(*object) == typeid(T);
}

}  // namespace

TF_DetailGrid2::TF_DetailGrid2(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_DetailGrid2"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setKeyPreview(true);

    Panel_ToolBar = ui::ToolPanel::acrossTopOf(this);
    ToolBar1 = Panel_ToolBar->toolBar();
    // The cast is unchecked: it relies on acrossTopOf having given the window a QVBoxLayout. The
    // stretch below the panel takes the spare height and keeps the toolbar at the top.
    static_cast<QVBoxLayout*>(layout())->addStretch(1);

    B_Novo = Panel_ToolBar->addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), 76, 26);
    B_Novo->setHint(QStringLiteral("Grava e insere um novo registro"), true);
    // The lambdas call virtual handlers when the click comes, so a descendant's override runs
    // although the action is attached here.
    B_Novo->onClick = [this] { B_NovoClick(); };
    B_Grava = Panel_ToolBar->addButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), 76, 26);
    B_Grava->setHint(QStringLiteral("Grava e fecha a tela"), true);
    B_Grava->onClick = [this] { B_GravaClick(); };
    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), 76, 26);
    B_Sair->setHint(QStringLiteral("Fechar a tela"), true);
    B_Sair->onClick = [this] { B_SairClick(); };

    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Novo1 = PopupMenu1->addItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                                QKeySequence(Qt::Key_Insert), [this] { Novo1Click(); });
    Grava1 = PopupMenu1->addItem(QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                                 QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Grava1Click(); });
    PopupMenu1->addSeparatorNamed(QStringLiteral("N1"));
    Sair1 = PopupMenu1->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                QKeySequence(Qt::Key_Escape), [this] { Sair1Click(); });
    ui::setPopupMenu(this, PopupMenu1);

    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), this);
    Adiciona1 = PopupMenu2->addItem(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                                    QKeySequence(Qt::Key_Insert));
    Modifica1 = PopupMenu2->addItem(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                                    QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = PopupMenu2->addItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Delete));

    // The library data module may not exist yet. The translator then gets no dispatcher, and no
    // language is activated at the end of the constructor.
    ui::LanguageDispatcher* dispatcher =
        session::DataModule_Library ? &session::DataModule_Library->siLangDispatcher_Main : nullptr;
    siLang_F_DetailGrid2 =
        std::make_unique<ui::Translator>(QStringLiteral("siLang_F_DetailGrid2"), this, dispatcher);
    siLang_F_DetailGrid2->addCaption(QStringLiteral("Novo1"), QStringLiteral("&Nuevo"),
                                     QStringLiteral("&New"));
    siLang_F_DetailGrid2->addCaption(QStringLiteral("Sair1"), QStringLiteral("&Salir"),
                                     QStringLiteral("E&xit"));
    siLang_F_DetailGrid2->addCaption(QStringLiteral("Adiciona1"), QStringLiteral("&Añade"),
                                     QStringLiteral("&Adds"));
    siLang_F_DetailGrid2->addCaption(QStringLiteral("Exclui1"), QStringLiteral("&Borra"),
                                     QStringLiteral("&Delete"));
    // The texts come in the order Portuguese, Spanish, English. refuseForOtherUsers looks them up
    // by these keys, so a descendant that rewords a message must keep the key.
    siLang_F_DetailGrid2->addString(
        QString::fromLatin1(kRegistroAlterado),
        QStringLiteral("Este registro foi alterado ou excluído por outro usuário depois de aberto. Feche a "
                       "janela e abra o registro novamente para ver a versão atual."),
        QStringLiteral(
            "Este registro fue modificado o borrado por otro usuario después de abierto. Cierre la "
            "ventana y abra el registro nuevamente para ver la versión actual."),
        QStringLiteral("This record was changed or deleted by another user after it was opened. Close the "
                       "window and open the record again to see the current version."));
    siLang_F_DetailGrid2->addString(
        QString::fromLatin1(kRegistroEmUso),
        QStringLiteral(
            "Este registro está em uso por outro usuário. Tente gravar novamente em alguns instantes."),
        QStringLiteral(
            "Este registro está en uso por otro usuario. Intente grabar nuevamente en unos instantes."),
        QStringLiteral("This record is in use by another user. Try saving again in a moment."));
    if (dispatcher) siLang_F_DetailGrid2->setActiveLanguage(dispatcher->activeLanguage());

    // The show step is kept in a member instead of being called directly, so that lockForViewing
    // can take it away and restoreSavedStates can give it back.
    showHandler_ = [this] { FormShow(); };
}

TF_DetailGrid2::~TF_DetailGrid2() = default;

// ---------------------------------------------------------------- entry operations

void TF_DetailGrid2::NovoRegistro(db::Query& MTable) {
    // The same window object can be opened again after a view-only opening, so the controls locked
    // then are released before the new record is shown.
    readPermissions();
    restoreSavedStates();
    MainTable = &MTable;
    opening_ = Opening::New;
    // Drops a lock request left by an earlier opening that was never activated; otherwise the new
    // record would come up locked.
    SaveObjectsNow = false;
    Novo();
    showModal();
    // A successful save has already posted the record. One that is still in edit or insert state
    // here was left unsaved, and its typing is discarded.
    if (MainTable && MainTable->editing()) MainTable->cancel();
}

void TF_DetailGrid2::AlteraRegistro(db::Query& MTable) {
    // Editing an empty list would insert: there is no record to change.
    if (!MTable.active() || MTable.isEmpty()) return;
    MainTable = &MTable;
    readPermissions();
    restoreSavedStates();
    // Needs the permissions read just above. ViewOnly makes recordWritable false, so Grava writes
    // nothing, and SaveObjectsNow makes the next activation switch the controls off. The earlier
    // lock must be undone first, since lockForViewing starts again at entry 0 and would otherwise
    // save the already disabled states as the original ones.
    opening_ = NO_Update ? Opening::ViewOnly : Opening::Change;
    SaveObjectsNow = NO_Update;
    Altera();
    showModal();
    if (MainTable && MainTable->editing()) MainTable->cancel();
}

// Works without showing the window: after the confirmation the current record is deleted, applied
// and committed in one go. Any answer but Yes leaves the query untouched.
void TF_DetailGrid2::ExcluiRegistro(db::Query& MTable) {
    if (ui::messageDlg(QStringLiteral("Deseja excluir registro?"), ui::MsgKind::Confirmation,
                       ui::mbYes | ui::mbNo) != ui::ModalResult::Yes)
        return;
    MainTable = &MTable;
    db::Database& base = MainTable->database();
    try {
        // A transaction that is already open is joined rather than nested, and the commit below
        // then ends it together with the work it already held.
        if (!base.inTransaction()) base.startTransaction();
        MainTable->deleteRecord();
        MainTable->applyUpdates();
        // Runs before the commit, so an exception thrown by the callback also takes the delete
        // back.
        OnCommit(true);
        if (base.inTransaction()) base.commit();
    } catch (...) {
        if (base.inTransaction()) base.rollback();
        // The rollback undoes the database side only. Cancela drops the delete still waiting in
        // the update cache, so a later apply does not send it again.
        Cancela();
        refuseForOtherUsers(std::current_exception());
        throw;
    }
    // Only after the commit may the cache forget the change; cleared earlier, a failing commit
    // would leave Cancela nothing to take back.
    MainTable->commitUpdates();
}

void TF_DetailGrid2::ConsultaRegistro(db::Query& MTable) {
    MainTable = &MTable;
    opening_ = Opening::Consult;
    // Remembers whether the caller was already editing, because in that case the edit is the
    // caller's and must survive the closing of this window.
    const bool wasEditing = MTable.editing();
    auto enableSaving = [this](bool on) {
        B_Grava->setEnabled(on);
        B_Novo->setEnabled(on);
        Grava1->setEnabled(on);
        Novo1->setEnabled(on);
    };
    enableSaving(false);
    // The guard switches the commands on again when showModal throws as well, so the window is not
    // left without its save buttons.
    const auto restore = qScopeGuard([&] { enableSaving(true); });
    showModal();
    // Typing put the record into edit state; nothing typed in a consult window is kept.
    if (!wasEditing && MainTable && MainTable->editing()) MainTable->cancel();
}

// The flags are prohibitions: 1 forbids the operation, while NVL turns a missing value into 0,
// which allows it.
void TF_DetailGrid2::readPermissions() {
    db::Query q(db::kDataBase);
    q.sql().add(
        QStringLiteral("SELECT NVL(kelmo.pkg_kelmo.get_NO_INSERT,0) NO_INSERT, "
                       "NVL(kelmo.pkg_kelmo.get_NO_UPDATE,0) NO_UPDATE, "
                       "NVL(kelmo.pkg_kelmo.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q.open();
    NO_Insert = q.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    NO_Update = q.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    NO_Delete = q.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
}

// ---------------------------------------------------------------- record operations

void TF_DetailGrid2::Novo() {
    MainTable->insert();
}

void TF_DetailGrid2::Altera() {
    MainTable->edit();
}

void TF_DetailGrid2::Cancela() {
    // The two calls cover different stages: cancel drops typing that was not posted, cancelUpdates
    // drops changes that were posted but not applied.
    MainTable->cancel();
    MainTable->cancelUpdates();
}

bool TF_DetailGrid2::recordWritable() const {
    // isEnabledTo ignores the state of the window itself, so a window disabled for the moment does
    // not make its record look locked. Only the button and the parents between it and the window
    // count.
    return (opening_ == Opening::New || opening_ == Opening::Change) && B_Grava->isEnabledTo(this);
}

void TF_DetailGrid2::Grava() {
    if (!recordWritable()) {
        // Nothing of a locked or view-only record is written, whichever path asks; it is left as read.
        Cancela();
        return;
    }
    // The exit check comes before the transaction starts, so when it throws there is nothing to
    // roll back and the record is still being edited.
    ExecutaOnExit();
    db::Database& base = MainTable->database();
    // A transaction of the save's own that the server ended to break a deadlock or a conflict of
    // serialization is run again from the posted record, a bounded number of times, after a short
    // pause of its own length; the rules of the post (and their questions) ran once and are not
    // asked again.
    const bool ownTransaction = !base.inTransaction();
    // With kSaveAttempts at 3, a failure of attempt 1 or 2 may go round again and a failure of
    // attempt 3 is reported. The loop ends only by the break after the commit or by an exception.
    for (int attempt = 1;; ++attempt) {
        try {
            if (!base.inTransaction()) base.startTransaction();
            // Posting moves the record into the update cache. A repeated attempt needs only
            // applyUpdates, which sends the cached change again in a new transaction.
            if (attempt == 1) MainTable->post();
            MainTable->applyUpdates();
            OnCommit(false);
            if (base.inTransaction()) base.commit();
            break;
        } catch (...) {
            // Rolled back before the pause or any message, so no locks are held while the program
            // waits for time or for the user.
            if (base.inTransaction()) base.rollback();
            // Each condition guards the repeat: a transaction begun by the caller held work this
            // loop cannot redo, a record still in edit state was not posted, and without pending
            // updates there would be nothing to apply.
            if (ownTransaction && attempt < kSaveAttempts && !MainTable->editing() &&
                MainTable->updatesPending() && retryable(std::current_exception())) {
                // The upper bound is exclusive, so the pause is 20 to 59 ms after the first
                // failure and 40 to 118 ms after the second. The random part keeps two windows
                // that collided from colliding again in step.
                QThread::msleep(QRandomGenerator::global()->bounded(20u, 60u) * unsigned(attempt));
                continue;
            }
            Altera();  // the user's typing stays in the window
            refuseForOtherUsers(std::current_exception());
            throw;
        }
    }
    // Reached only after a commit. Until then the cache must keep the change, because the retries
    // are built on it.
    MainTable->commitUpdates();
}

// An exception_ptr can be examined only by throwing it again. It must not be null, which holds
// here because the callers pass std::current_exception() from inside a catch block.
bool TF_DetailGrid2::retryable(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const db::DatabaseError& e) {
        return e.cause() == db::ErrorCause::Retryable;
    } catch (...) {
        return false;
    }
}

// Returns normally for failures it has no message for, and the caller then rethrows the original
// exception.
void TF_DetailGrid2::refuseForOtherUsers(const std::exception_ptr& failure) {
    const char* refusal = nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const db::RecordChangedError&) {
        refusal = kRegistroAlterado;
    } catch (const db::DatabaseError& e) {
        if (e.cause() == db::ErrorCause::InUse) refusal = kRegistroEmUso;
    } catch (...) {
    }
    if (!refusal) return;
    // Both callers have rolled back by now, so the transaction is not kept open while the message
    // waits for an answer.
    ui::messageDlg(siLang_F_DetailGrid2->string(QString::fromLatin1(refusal)), ui::MsgKind::Warning,
                   ui::mbOK);
    ui::abort();
}

void TF_DetailGrid2::ExecutaOnExit() {
    auto* edit = qobject_cast<ui::DBEdit*>(activeControl());
    if (!edit) return;
    // The edit leaves without its handler, which then runs once here, so that its failure
    // reaches the save.
    const std::function<void()> handler = takeExitHandler(edit);
    // Used on the good and the bad path alike; without it a failed check would leave the field
    // with no exit handler for the rest of the window's life. canFocus is asked again because the
    // handler may have hidden or disabled the field.
    auto reattach = [&] {
        setExitHandler(edit, handler);
        if (canFocus(edit)) ui::focusControl(edit);
    };
    try {
        clearActiveControl();
        if (handler) handler();
    } catch (...) {
        reattach();
        throw;
    }
    reattach();
}

// ---------------------------------------------------------------- handlers

void TF_DetailGrid2::B_NovoClick() {
    // A failed save throws, so the next record is not started and the user stays on the one that
    // could not be written.
    Grava();
    Novo();
    // Called directly, not through onShow, so it only returns the focus to the first field and
    // takes no new snapshot of the record.
    FormShow();
}

void TF_DetailGrid2::B_GravaClick() {
    // The window closes only when Grava returns; an exception keeps it open with the typing in
    // place.
    Grava();
    closeForm();
}

void TF_DetailGrid2::B_SairClick() {
    closeForm();
}

void TF_DetailGrid2::Novo1Click() {
    // The menu commands press the toolbar buttons, so an action changed on a button holds for its
    // menu item too.
    B_Novo->click();
}

void TF_DetailGrid2::Grava1Click() {
    B_Grava->click();
}

void TF_DetailGrid2::Sair1Click() {
    B_Sair->click();
}

void TF_DetailGrid2::FormCreate() {
    // Grava and ExcluiRegistro call OnCommit without testing it, and an empty std::function throws
    // std::bad_function_call. A descendant that overrides FormCreate must call this one or set
    // OnCommit itself.
    OnCommit = [](bool) {};
    SavedObjectsCount = 0;
}

void TF_DetailGrid2::onShow() {
    // Cleared before the show steps, so values of an earlier record are never compared with this
    // one. For a new record it stays empty, and changedSinceShown turns to
    // session::HouveAlteracao.
    shownValues_.reset();
    if (showHandler_) showHandler_();
    // A record opened for a change starts where the show steps left it: what they wrote into it (a
    // field the record's rules clear, say) is no change of the user's.
    if (MainTable && MainTable->state() == db::DatasetState::Edit) shownValues_ = fieldTexts(*MainTable);
}

QStringList TF_DetailGrid2::fieldTexts(db::Dataset& table) {
    QStringList texts;
    for (int i = 0; i < table.fieldCount(); ++i) {
        db::Field& f = table.field(i);
        // A blob still gets an entry, a blank one, so that the positions in the list stay equal to
        // the field numbers.
        texts << (f.dataType() == db::FieldType::Blob ? QString() : db::variantToString(f.value()));
    }
    return texts;
}

// As HouveAlteracao, but a field holds a change only when it differs both from the value read and
// from the value the window showed when it was opened for a change.
bool TF_DetailGrid2::changedSinceShown() const {
    // The snapshot serves only a record in edit state. After B_NovoClick, for instance, it still
    // holds the previous record while the table is inserting.
    if (!shownValues_ || MainTable->state() != db::DatasetState::Edit) return session::HouveAlteracao(MainTable);
    const QStringList now = fieldTexts(*MainTable);
    // With a different number of fields the positions no longer match, so the comparison by index
    // is not attempted.
    if (now.size() != shownValues_->size()) return session::HouveAlteracao(MainTable);
    // Suppose a field was read as A and the show steps made it B. Left at B it equals the shown
    // value, typed back to A it equals the value read, and neither is a change; typed as C it
    // differs from both and counts.
    for (int i = 0; i < MainTable->fieldCount(); ++i) {
        db::Field& f = MainTable->field(i);
        if (f.dataType() == db::FieldType::Blob) {
            // The snapshot holds no blob contents, so the field's own modified flag decides.
            if (f.modified()) return true;
        } else if (now[i] != (*shownValues_)[i] && now[i] != db::variantToString(f.oldValue())) {
            return true;
        }
    }
    return false;
}

void TF_DetailGrid2::FormShow() {
    // A failure while moving the focus is dropped, so it cannot keep the window from opening.
    try {
        if (canFocus(FirstTabField)) FirstTabField->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

void TF_DetailGrid2::FormActivate() {
    // Locking waits for the activation, after the show steps, so it saves and covers the state
    // they left. lockForViewing clears the request, so coming back to the window does not save the
    // locked states over the original ones.
    if (SaveObjectsNow) lockForViewing();
}

void TF_DetailGrid2::FormKeyPress(QChar& Key) {
    enterMovesToNextControl(*this, Key, MemoEnter::LineBreak);
}

void TF_DetailGrid2::FormClose(ui::CloseAction& Action) {
    if (!MainTable || NO_Update || !recordWritable() || !MainTable->cachedUpdates()) return;
    // Text typed into the focused field and not left yet is a change too: it reaches the record
    // before the question, so closing never drops it unasked. Text the field cannot take is asked
    // about as well: "No" drops it, "Yes" lets the save show why it cannot go on.
    bool unconverted = false;
    // Only a conversion failure is held back for the question. Other exceptions leave the handler
    // before the user is asked anything.
    if (auto* typed = dynamic_cast<ui::DataControl*>(activeControl())) {
        try {
            typed->commitEdit();
        } catch (const db::ConversionError&) {
            unconverted = true;
        }
    }
    // Three kinds of unsaved work are looked for: text that never reached the record, changes
    // posted but not applied, and edits not yet posted.
    if (!unconverted && !MainTable->updatesPending() && !changedSinceShown()) return;
    switch (ui::messageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                           ui::MsgKind::Confirmation, ui::mbYes | ui::mbNo | ui::mbCancel, this)) {
        case ui::ModalResult::Yes:
            Grava();
            break;
        case ui::ModalResult::No:
            Cancela();
            break;
        // Covers Cancel and any other way the box is dismissed: the window stays open and the
        // record is left as it is.
        default:
            Action = ui::CloseAction::None;
            break;
    }
}

// ---------------------------------------------------------------- view-only lock

TSavedObject& TF_DetailGrid2::saveState(QObject* component, const QString& className) {
    // The count is also the next free index. The array has 513 entries, so the last control goes
    // to index 512 and the next one throws instead of writing past the end.
    if (SavedObjectsCount >= int(SavedObjects.size()))
        throw std::length_error("TF_DetailGrid2: more than 512 controls to lock for viewing");
    TSavedObject& entry = SavedObjects[size_t(SavedObjectsCount++)];
    entry = TSavedObject{};
    entry.SavedObject = component;
    entry.SavedClass = className;
    return entry;
}

void TF_DetailGrid2::lockForViewing() {
    SavedObjects[0] = TSavedObject{};
    SavedObjects[0].OnShow = std::move(showHandler_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; onShow
    // tests it before calling.
    showHandler_ = nullptr;
    SavedObjectsCount = 1;
    // The search is recursive, so controls in nested panels and those added by descendants are
    // found too.
    const QList<QObject*> components = findChildren<QObject*>();
    for (QObject* component : components) {
        if (isExactly<ui::ToolButton>(component)) {
            auto* button = static_cast<ui::ToolButton*>(component);
            // The exit button, and below it the exit menu item, stay enabled so that a locked
            // window can still be closed.
            if (button == B_Sair) continue;
            // The old state has to be saved before the control is switched off, as nothing else
            // remembers it.
            saveState(button, kSpeedButton).Enabled = button->isEnabled();
            button->setEnabled(false);
        } else if (isExactly<ui::MenuItem>(component)) {
            auto* item = static_cast<ui::MenuItem*>(component);
            if (item == Sair1) continue;
            saveState(item, kMenuItem).Enabled = item->isEnabled();
            item->setEnabled(false);
        } else if (isExactly<ui::DBGrid>(component)) {
            auto* grid = static_cast<ui::DBGrid*>(component);
            saveState(grid, kDBGrid).ReadOnly = grid->readOnly();
            grid->setReadOnly(true);
        }
    }
    SaveObjectsNow = false;
}

// With nothing saved the loop does not run, which leaves the current showHandler_ alone instead of
// replacing it with an empty one.
void TF_DetailGrid2::restoreSavedStates() {
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& entry = SavedObjects[size_t(i)];
        if (i == 0) {
            // Entry 0 belongs to the window and has no SavedObject. The other entries hold a
            // QPointer, which turns null when its control is destroyed, and such entries are
            // skipped.
            showHandler_ = std::move(entry.OnShow);
        } else if (QObject* component = entry.SavedObject) {
            if (entry.SavedClass == kSpeedButton)
                static_cast<ui::ToolButton*>(component)->setEnabled(entry.Enabled);
            else if (entry.SavedClass == kMenuItem)
                static_cast<ui::MenuItem*>(component)->setEnabled(entry.Enabled);
            else if (entry.SavedClass == kDBGrid)
                static_cast<ui::DBGrid*>(component)->setReadOnly(entry.ReadOnly);
        }
        entry = TSavedObject{};
    }
    SavedObjectsCount = 0;
}

}  // namespace framework
