/*
 * Extends the single form with what a query window needs: buttons for search, details, print and
 * chart, a print dialog, an export item in the popup menu, and sorting by a click on a column
 * title. The constructor wires each control to a method of this class. Export and sorting work on
 * whatever grid and query the window holds, and do nothing when there is no suitable one.
 */
#include "framework/C_Consult_Form5.h"

#include "platform/db/Query.h"
#include "platform/db/SqlLexer.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridBase.h"
#include "session/U_Datamodule_Library.h"

#include <QPrintDialog>
#include <QPrinter>

namespace framework {

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent)
    : TF_Single_Form5(parent), printer_(std::make_unique<QPrinter>()) {
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    B_Sair->setHint(QStringLiteral("Fechar a janela"), true);

    ToolButton1 = Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    auto add = [this](const char* name, const char* caption, const char* hint) {
        ui::ToolButton* b =
            Panel_ToolBar->addButton(QString::fromUtf8(name), QString::fromUtf8(caption), 65, 26);
        b->setHint(QString::fromUtf8(hint), true);
        return b;
    };
    B_Localiza = add("B_Localiza", "&Localizar", "Localiza um registro");
    b_detalhe = add("b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado");
    b_imprime = add("b_imprime", "&Imprime", "Imprimir os dados da consulta");
    b_grafico = add("b_grafico", "&Gráfico", "Exibir o gráfico da consulta");
    // Wired like the other buttons but hidden; a form with a chart has to make it visible.
    b_grafico->setVisible(false);
    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    b_detalhe->onClick = [this] { b_detalheClick(); };
    b_imprime->onClick = [this] { b_imprimeClick(); };
    b_grafico->onClick = [this] { b_graficoClick(); };

    PrintDialog1 = new QPrintDialog(printer_.get(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));

    Exportar1 = PopupMenu3->insertItem(Sair1, QStringLiteral("Exportar1"), QStringLiteral("Exportar..."), {},
                                       [this] { Exportar1Click(); });
    // The data module may not exist yet. The translator is then created without a dispatcher and
    // no language is activated here.
    ui::LanguageDispatcher* dispatcher =
        session::DataModule_Library ? &session::DataModule_Library->siLangDispatcher_Main : nullptr;
    siLang_F_Consult_Form5 =
        std::make_unique<ui::Translator>(QStringLiteral("siLang_F_Consult_Form5"), this, dispatcher);
    // Registered before the language is activated below, so that the new menu item is included.
    siLang_F_Consult_Form5->addCaption(QStringLiteral("Exportar1"), QStringLiteral("Exportar..."),
                                       QStringLiteral("Export..."));
    if (dispatcher) siLang_F_Consult_Form5->setActiveLanguage(dispatcher->activeLanguage());
}

// As a child widget the dialog would otherwise be deleted by QWidget's destructor, which runs
// after the member printer_ is destroyed.
TF_Consult_Form5::~TF_Consult_Form5() {
    // The dialog refers to the printer; it goes first.
    delete PrintDialog1;
}

void TF_Consult_Form5::B_LocalizaClick() {
    clearActiveControl();
}

void TF_Consult_Form5::Exportar1Click() {
    if (ui::GridBase* grid = ui::listGrid(this)) ui::exportGrid(*grid, this, exportDialogs, windowTitle());
}

// Sorts by rewriting the statement, not the fetched rows. The new clause replaces the previous
// one, so sorting is by one column at a time, and ascending because no direction is given.
void TF_Consult_Form5::sortStatement(db::Query& query, const QString& fieldName) {
    db::SqlLines& sql = query.sql();
    sql.replaceOrderBy(QStringLiteral("ORDER BY ") + db::sql::quoteIdentifier(fieldName));
    query.open();
}

void TF_Consult_Form5::CliqueTitulo(ui::GridColumn* Column) {
    ui::WaitCursor hourglass;
    if (!Column) return;
    // The cast gives null when the grid has no data set or one that is not a db::Query. Such a
    // grid has no statement to rewrite and keeps its order.
    auto* query = dynamic_cast<db::Query*>(Column->grid()->dataSet());
    if (!query) return;
    sortStatement(*query, Column->fieldName());
}

}  // namespace framework
