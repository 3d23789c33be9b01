/*
 * Runs a list window over one main query. Showing it opens the filter criteria, reads the user's
 * rights and opens the query, whose open, post and delete events then refresh the buttons and menu
 * items. The filter dialog works on a copy of the criteria, and they are copied back only when it
 * is accepted. Printing and exporting take the first grid set among Grid, cxGridTV and
 * cxGridBandTV, and a title click rewrites the ORDER BY of the grid's query and opens it.
 */
#include "framework/C_EntryGrid5.h"

#include "framework/C_FiltroGlobal2.h"
#include "framework/FormKeys.h"
#include "framework/U_Listagem5.h"
#include "platform/db/SqlLexer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GridView.h"
#include "session/U_Datamodule_Library.h"

#include <QScopeGuard>
#include <QVBoxLayout>

namespace framework {

namespace {

// Appends a copy of every row of `from` to `to`, column by column.
void copyRows(db::Dataset& from, db::Dataset& to) {
    // Columns are matched by position, not by name, and when the counts differ only the leading
    // ones both sides have are copied. Rows already in the target are kept, so a caller that wants
    // an exact copy must empty it first. The source is left at its end.
    const int columns = std::min(from.fieldCount(), to.fieldCount());
    for (from.first(); !from.eof(); from.next()) {
        to.append();
        for (int i = 0; i < columns; ++i) to.field(i).setValue(from.field(i).value());
        to.post();
    }
}

// The enabled state the widget was given, whatever its parents'.
bool enabledState(const QWidget* widget) {
    // isEnabled() would answer false for each button while the window or its panel is disabled,
    // and the menu items copied from it would then be switched off with no reason of their own.
    return widget->isEnabledTo(widget->parentWidget());
}

}  // namespace

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setWindowTitle(QStringLiteral("EntryGrid5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    resize(619, 323);
    setKeyPreview(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Template_Panel1 = new QFrame(this);
    Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));
    Template_Panel1->setAutoFillBackground(true);
    QPalette white = Template_Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Template_Panel1->setPalette(white);
    Template_Panel1->setFixedHeight(41);
    auto* templateLayout = new QVBoxLayout(Template_Panel1);
    templateLayout->setContentsMargins(0, 0, 0, 0);
    templateLayout->setSpacing(0);
    Panel_ToolBar = new ui::ToolPanel(Template_Panel1);
    templateLayout->addWidget(Panel_ToolBar);
    // The stretch pushes the toolbar to the top of the 41-pixel panel, and the one added to the
    // window's column below does the same for the panel.
    templateLayout->addStretch(1);
    ToolBar1 = Panel_ToolBar->toolBar();
    column->addWidget(Template_Panel1);
    column->addStretch(1);

    // Gives the buttons one size and reads their texts as UTF-8, which the accented hints need.
    auto button = [this](const char* name, const char* caption, const char* hint, bool hintShown) {
        ui::ToolButton* b =
            Panel_ToolBar->addButton(QString::fromUtf8(name), QString::fromUtf8(caption), 65, 26);
        b->setHint(QString::fromUtf8(hint), hintShown);
        return b;
    };
    B_Novo = button("B_Novo", "&Novo", "Cria um novo registro", false);
    B_Altera = button("B_Altera", "&Altera", "Altera o registro corrente", true);
    B_Exclui = button("B_Exclui", "&Exclui", "Exclui o registro corrente", true);
    Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    B_Localiza = button("B_Localiza", "&Localiza", "Localiza um registro", false);
    B_Pesquisa_Principal = button("B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro", false);
    B_Pesquisa_Principal->hide();
    B_Filtro = button("B_Filtro", "&Filtro", "Filtra os dados", true);
    B_Print = button("B_Print", "&Imprime", "Imprime relatório de conferência", true);
    Panel_ToolBar->addDivider(QStringLiteral("ToolButton2"));
    B_Sair = button("B_Sair", "&Sair", "Fechar a janela", true);
    B_Altera->onClick = [this] { B_AlteraClick(); };
    B_Exclui->onClick = [this] { B_ExcluiClick(); };
    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    B_Filtro->onClick = [this] { B_FiltroClick(); };
    B_Print->onClick = [this] { B_PrintClick(); };
    B_Sair->onClick = [this] { B_SairClick(); };

    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Novo1 = PopupMenu1->addItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                                QKeySequence(Qt::Key_Insert), [this] { Novo1Click(); });
    Altera1 = PopupMenu1->addItem(QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                                  QKeySequence(Qt::ALT | Qt::Key_Return), [this] { Altera1Click(); });
    Exclui1 = PopupMenu1->addItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { Exclui1Click(); });
    N1 = PopupMenu1->addSeparatorNamed(QStringLiteral("N1"));
    Filtro1 = PopupMenu1->addItem(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                                  QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Filtro1Click(); });
    Imprime1 = PopupMenu1->addItem(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Imprime1Click(); });
    Exportar1 = PopupMenu1->addItem(QStringLiteral("Exportar1"), QStringLiteral("Exportar..."), {},
                                    [this] { Exportar1Click(); });
    N2 = PopupMenu1->addSeparatorNamed(QStringLiteral("N2"));
    Sair1 = PopupMenu1->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                QKeySequence(Qt::ALT | Qt::Key_F4), [this] { Sair1Click(); });
    ui::setPopupMenu(this, PopupMenu1);

    MainTable.objectName = QStringLiteral("MainTable");
    // With cached updates a post changes only the local copy; UPD_MainTable supplies the
    // statements when the changes are applied.
    MainTable.setCachedUpdates(true);
    MainTable.setUpdateObject(&UPD_MainTable);
    // These three events can change whether the list has rows, which decides what the buttons
    // allow. They are attached before FormShow opens the query, so its first open is covered too.
    MainTable.afterOpen = [this](db::Dataset&) { MainTableAfterOpen(); };
    MainTable.afterPost = [this](db::Dataset&) { MainTableAfterPost(); };
    MainTable.afterDelete = [this](db::Dataset&) { MainTableAfterDelete(); };
    DS_MainTable.objectName = QStringLiteral("DS_MainTable");

    Q_Criterio_Filtro2.objectName = QStringLiteral("Q_Criterio_Filtro2");
    // The condition 1 = 0 makes the result empty on each open, so the query serves as an in-memory
    // table of criteria with five text columns. Closing and opening it again is the way to empty
    // it.
    Q_Criterio_Filtro2.sql().setLines({
        QStringLiteral("SELECT '  ' CONECTOR,"),
        QStringLiteral("       '                              ' CAMPO,"),
        QStringLiteral("       '               ' OPERADOR,"),
        QStringLiteral("       '                                        ' VALOR1,"),
        QStringLiteral("       '                                        ' VALOR2"),
        QStringLiteral("FROM DUAL"),
        QStringLiteral("where 1 = 0"),
    });
    // Cached updates let copyRows append and post rows although the statement reads from DUAL,
    // where there is no table to write them to.
    Q_Criterio_Filtro2.setCachedUpdates(true);
    Q_Criterio_Filtro2.setUpdateObject(&Upd_Criterio);
    // The three statements hold nothing but an SQL comment, so they name no table and change no
    // data.
    Upd_Criterio.modifySql.setText(QStringLiteral("/* inserido para permitir alterar */"));
    Upd_Criterio.insertSql.setText(QStringLiteral("/* inserido para permitir inserir */"));
    Upd_Criterio.deleteSql.setText(QStringLiteral("/* inserido para permitir excluir */"));

    // Without the library data module the translator works with no dispatcher, and the language is
    // not switched below.
    ui::LanguageDispatcher* dispatcher =
        session::DataModule_Library ? &session::DataModule_Library->siLangDispatcher_Main : nullptr;
    siLang_F_EntryGrid5 =
        std::make_unique<ui::Translator>(QStringLiteral("siLang_F_EntryGrid5"), this, dispatcher);
    struct Caption {
        const char* component;
        const char* spanish;
        const char* english;
    };
    // A button and its menu item are separate components, so each has its own entry; a changed
    // translation has to be made in both to keep them alike.
    const Caption captions[] = {
        {"B_Novo", "&Nuevo", "&New"},         {"Novo1", "&Nuevo", "&New"},
        {"B_Altera", "&Edita", "&Edit"},      {"Altera1", "&Edita", "&Edit"},
        {"B_Exclui", "&Borra", "&Delete"},    {"Exclui1", "&Borra", "&Delete"},
        {"B_Localiza", "En&contra", "&Find"}, {"B_Filtro", "&Filtro", "&Filter"},
        {"Filtro1", "&Filtro", "&Filter"},    {"B_Print", "&Imprime", "&Print"},
        {"Imprime1", "&Imprime", "&Print"},   {"B_Sair", "&Salir", "E&xit"},
        {"Sair1", "&Salir", "E&xit"},         {"Exportar1", "Exportar...", "Export..."},
    };
    for (const Caption& c : captions)
        siLang_F_EntryGrid5->addCaption(QString::fromUtf8(c.component), QString::fromUtf8(c.spanish),
                                        QString::fromUtf8(c.english));
    // The first part of the listing's title; B_PrintClick appends the window title to it.
    siLang_F_EntryGrid5->addString(QStringLiteral("IDS_0"), QStringLiteral("Listagem "),
                                   QStringLiteral("Listado"), QStringLiteral("Report"));
    if (dispatcher) siLang_F_EntryGrid5->setActiveLanguage(dispatcher->activeLanguage());

    // B_PrintClick destroys the listing as soon as this function returns, so a replacement must
    // also wait until the listing is no longer needed.
    showListing = [this](TF_Listagem5& listing) { listing.previewAndWait(this); };
}

TF_EntryGrid5::~TF_EntryGrid5() = default;

// ---------------------------------------------------------------- life cycle

void TF_EntryGrid5::FormShow() {
    // Opened before anything else because B_FiltroClick copies its rows without checking that it
    // is open.
    Q_Criterio_Filtro2.open();
    // Lets waiting events, painting among them, be handled before the queries below hold up the
    // thread.
    ui::Application::processMessages();
    {
        // The inner block ends the permission query before the main one is opened. In its result 1
        // forbids an operation, and NVL turns a missing value into 0, which allows it.
        db::Query permissoes(db::kDataBase);
        permissoes.sql().add(
            QStringLiteral("SELECT NVL(kelmo.pkg_kelmo.get_NO_INSERT,0) NO_INSERT, "
                           "NVL(kelmo.pkg_kelmo.get_NO_UPDATE,0) NO_UPDATE, "
                           "NVL(kelmo.pkg_kelmo.get_NO_DELETE,0) NO_DELETE from DUAL"));
        permissoes.open();
        NO_Insert = permissoes.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
        NO_Update = permissoes.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
        NO_Delete = permissoes.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
    }
    // Must follow the reading of the rights: the open fires MainTableAfterOpen, which already uses
    // NO_Insert and NO_Delete.
    MainTable.open();
    // Sets the buttons even when the open did not run that handler, for instance because a
    // descendant put its own in afterOpen.
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(ui::CloseAction&) {
    // Closing drops the criteria rows, so they last from one showing of the window to its closing.
    // The main query stays open until FormDestroy.
    Q_Criterio_Filtro2.close();
}

void TF_EntryGrid5::FormDestroy() {
    MainTable.close();
}

void TF_EntryGrid5::FormKeyPress(QChar& Key) {
    // Here Enter leaves a memo as well, unlike in TF_DetailGrid2, where it breaks the line.
    enterMovesToNextControl(*this, Key, MemoEnter::NextControl);
}

// ---------------------------------------------------------------- commands

void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    // Depends on the right alone, not on the rows, since an empty list must still accept its first
    // record.
    B_Novo->setEnabled(!NO_Insert);
    // With no rows, Altera, Print and Exclui are all off. With rows and NO_Delete set, Altera and
    // Print are on and Exclui is off. NO_Update is not asked here; TF_DetailGrid2::AlteraRegistro
    // opens the record for viewing only in that case.
    const bool hasRows = !MainTable.isEmpty();
    auto set = [](ui::ToolButton* button, bool enabled) {
        // isHidden tells whether the button itself was hidden. isVisible would be false for all of
        // them until the window is on screen, and the update would then skip every one.
        if (!button->isHidden()) button->setEnabled(enabled);
    };
    set(B_Altera, hasRows);
    set(B_Print, hasRows);
    set(B_Exclui, hasRows && !NO_Delete);
    // Done last, because the menu items copy the states just given to the buttons. A hidden button
    // kept its old state, and its item follows that.
    Novo1->setEnabled(enabledState(B_Novo));
    Altera1->setEnabled(enabledState(B_Altera));
    Exclui1->setEnabled(enabledState(B_Exclui));
    Imprime1->setEnabled(enabledState(B_Print));
}

void TF_EntryGrid5::B_LocalizaClick() {
    clearActiveControl();
}

void TF_EntryGrid5::B_FiltroClick() {
    F_FiltroGlobal2 = ui::Form::create<TF_FiltroGlobal2>(this);
    // Releases the dialog on each way out, an exception included. The reference criterios points
    // into the dialog, so it must not be used after that.
    const auto release = qScopeGuard([this] { F_FiltroGlobal2.reset(); });
    db::Query& criterios = F_FiltroGlobal2->Q_Criterio;
    // Closing and opening leaves the dialog's table fresh, so the stored criteria are not added to
    // rows it may already hold.
    criterios.close();
    criterios.open();
    copyRows(Q_Criterio_Filtro2, criterios);
    F_FiltroGlobal2->Filtro(&MainTable);
    // When the dialog is not accepted the stored criteria stay as they were, and the next call
    // starts from them again.
    if (F_FiltroGlobal2->OK) {
        // copyRows only appends, so the old rows must go first: with 2 stored criteria and 3 new
        // ones, leaving this out would store 5.
        Q_Criterio_Filtro2.close();
        Q_Criterio_Filtro2.open();
        copyRows(criterios, Q_Criterio_Filtro2);
    }
}

void TF_EntryGrid5::B_PrintClick() {
    // Without one of these three grids there is nothing to build a listing from, and the command
    // does nothing.
    if (!Grid && !cxGridTV && !cxGridBandTV) return;
    auto listing = std::make_unique<TF_Listagem5>();
    // The order Grid, cxGridTV, cxGridBandTV decides when more than one is set. Exportar1Click
    // uses the same order, so both commands take the same grid.
    if (Grid)
        listing->CriaRelatorio(Grid);
    else if (cxGridTV)
        listing->CriaRelatorio(cxGridTV);
    else
        listing->CriaRelatorio(cxGridBandTV);
    listing->QRLabel1->setCaption(siLang_F_EntryGrid5->string(QStringLiteral("IDS_0")) + windowTitle());
    // An empty function is allowed: the listing is then built but not shown.
    if (showListing) showListing(*listing);
}

void TF_EntryGrid5::B_SairClick() {
    closeForm();
}

void TF_EntryGrid5::Novo1Click() {
    // The menu items press the buttons instead of calling the handlers, so a button's own action
    // serves both.
    B_Novo->click();
}
void TF_EntryGrid5::Altera1Click() {
    B_Altera->click();
}
void TF_EntryGrid5::Exclui1Click() {
    B_Exclui->click();
}
void TF_EntryGrid5::Filtro1Click() {
    B_Filtro->click();
}
void TF_EntryGrid5::Imprime1Click() {
    B_Print->click();
}
void TF_EntryGrid5::Exportar1Click() {
    // The casts give the branches one common type, which the conditional operator needs. When no
    // grid was set, the window is searched for one showing DS_MainTable, so exporting can work
    // where printing finds nothing; a null result ends the command quietly.
    ui::GridBase* grid = Grid           ? static_cast<ui::GridBase*>(Grid)
                         : cxGridTV     ? static_cast<ui::GridBase*>(cxGridTV)
                         : cxGridBandTV ? static_cast<ui::GridBase*>(cxGridBandTV)
                                        : ui::listGrid(this, &DS_MainTable);
    if (grid) ui::exportGrid(*grid, this, exportDialogs, windowTitle());
}
void TF_EntryGrid5::Sair1Click() {
    B_Sair->click();
}

void TF_EntryGrid5::MainTableAfterOpen() {
    Ativa_Desativa_Botoes();
}
void TF_EntryGrid5::MainTableAfterPost() {
    Ativa_Desativa_Botoes();
}
void TF_EntryGrid5::MainTableAfterDelete() {
    Ativa_Desativa_Botoes();
}

// ---------------------------------------------------------------- sorting by a column title

void TF_EntryGrid5::sortBy(db::Query& query, const QString& orderBy) {
    // The text passed in must begin with the words ORDER BY, since it replaces the whole clause
    // and not only the column list.
    db::SqlLines& sql = query.sql();
    sql.replaceOrderBy(orderBy);
    query.open();
}

void TF_EntryGrid5::CliqueTitulo(ui::GridColumn* Column) {
    // The wait cursor lives until the method returns, so it covers the reopening of the query too.
    ui::WaitCursor hourglass;
    if (!Column) return;
    // A grid on another kind of dataset, or on none, gives null here and is left unsorted, because
    // only a db::Query has a statement to rewrite.
    auto* query = dynamic_cast<db::Query*>(Column->grid()->dataSet());
    if (!query) return;
    // The field name becomes part of the statement, so it is quoted as an identifier. No direction
    // is given, which in SQL means ascending, so a second click on the same title sorts the same
    // way.
    sortBy(*query, QStringLiteral("ORDER BY ") + db::sql::quoteIdentifier(Column->fieldName()));
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::GridTableView* pGrid, ui::GridColumn* Column) {
    ui::WaitCursor hourglass;
    if (!pGrid || !Column) return;
    // The view is the window's component of that name.
    ui::GridTableView* view =
        pGrid->objectName().isEmpty() ? nullptr : findChild<ui::GridTableView*>(pGrid->objectName());
    // Falls back to the view passed in when it has no name or the window has no view of that name.
    if (!view) view = pGrid;
    auto* query = dynamic_cast<db::Query*>(view->dataSet());
    if (!query) return;
    // The direction is read from the column and not changed here: Ascending gives ASC, and any
    // other state gives DESC.
    const QString direction =
        Column->sortOrder() == ui::SortOrder::Ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    sortBy(*query, QStringLiteral("ORDER BY ") + db::sql::quoteIdentifier(Column->fieldName()) +
                       QLatin1Char(' ') + direction);
}

}  // namespace framework
