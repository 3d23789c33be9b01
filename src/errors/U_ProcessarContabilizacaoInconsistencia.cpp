/*
 * Shows the rows of the inconsistency table in a grid and prints the same query as a report. The
 * constructor builds the grid and the report layout; FormCreate later fetches the company name and
 * the period and opens the query. These two texts reach the report when printing starts, through
 * its beforePrint callback. Printing goes through the replaceable function printReport, so the
 * target can change without touching the layout.
 */
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/report/GraphicItems.h"
#include "platform/report/TextItems.h"
#include "session/U_Funcoes.h"

#include <QPrinter>
#include <QVBoxLayout>

namespace errors {

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : framework::TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(885, 560);

    Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    B_Imprime = Panel_ToolBar->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), 65, 26);
    B_Imprime->setHint(QStringLiteral("Imprimir o relatório"), true);
    B_Imprime->onClick = [this] { B_ImprimeClick(); };

    Q_Inconsistencia.objectName = QStringLiteral("Q_Inconsistencia");
    // The description is selected twice: i.* brings the full DESCRICAO_ERRO, which the report's
    // memo prints, and DESCRICAO holds its first 250 characters for the grid. The order is by
    // date, then by kind.
    Q_Inconsistencia.sql().setLines({QStringLiteral("select i.*,"), QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"),
                                     QStringLiteral("from kelmo_fis.inconsistencia_contabilizacao i"),
                                     QStringLiteral("order by i.data,"), QStringLiteral("i.especie")});
    DS_Inconsistencia.objectName = QStringLiteral("DS_Inconsistencia");

    cxGrid1 = new ui::GridControl(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new ui::GridTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setHeadersCentred(true);
    cxGrid1DBTableView1->setFooterVisible(true);
    cxGrid1DBTableView1->setDataSource(&DS_Inconsistencia);
    struct Column {
        const char* caption;
        const char* field;
        int width;
    };
    // Field names must match the columns of the select above. The widths add up to 861 pixels,
    // which fits the window's initial 885. The captions hold accented letters in UTF-8, hence
    // fromUtf8 below.
    const Column columns[] = {{"Empresa", "CODIGO_EMPRESA", 76}, {"Data", "DATA", 74},
                              {"Chave", "CHAVE", 69},            {"Espécie", "ESPECIE", 126},
                              {"Documento", "DOCUMENTO", 146},   {"Descrição", "DESCRICAO", 370}};
    for (const Column& c : columns) {
        ui::GridColumn& col = cxGrid1DBTableView1->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption));
        col.setWidth(c.width);
    }
    // Counts the rows in the footer, under the first column.
    cxGrid1DBTableView1->column(0).setFooterSummary(ui::SummaryKind::Count, QStringLiteral("Total:,0"));
    // The cast is unchecked: it relies on the base form having installed a QVBoxLayout. Index 1
    // puts the grid after the layout's first item, and stretch 1 gives it the spare height.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, cxGrid1, 1);

    // The printer object is created for each print and gone afterwards, so nothing holds it while
    // the window is merely open.
    printReport = [](report::Report& r) {
        QPrinter printer(QPrinter::HighResolution);
        r.print(printer);
    };
    buildReport();
}

// Called once, from the constructor. A second call would add the items again under the same names.
// The layout uses millimetres, and the items that change per print get "-" as their caption until
// RelatorioBeforePrint fills them.
void TF_ProcessarContabilizacaoInconsistencia::buildReport() {
    using report::Alignment;
    Relatorio.setTitle(QStringLiteral("Relação Inconsistências Contabilização"));
    Relatorio.setDataset(&Q_Inconsistencia);
    report::PageSetup& page = Relatorio.page();
    page.setCustomPaperSize(210.079, 296.863);
    page.setMarginsMm(6.35, 6.35, 6.35, 19.05);
    page.setUnits(report::Units::Millimetres);
    Relatorio.setBaseFont(QFont(QStringLiteral("Arial"), 8));
    // Read after paper, margins and units are set, because the rules, the title and the page
    // number are placed relative to it.
    const double width = Relatorio.bandWidth();
    auto font = [](int points, bool bold = false, bool italic = false) {
        QFont f(QStringLiteral("Arial"), points);
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    };
    // Gives each label a height of 5 mm and returns it so that a caller can adjust it further. An
    // empty name is used for labels that are not looked up later.
    auto label = [&](report::ReportBand& band, const QString& name, const QString& caption, double left, double top,
                     double w, const QFont& f, Alignment a = Alignment::Left) -> report::ReportLabel& {
        auto& l = band.add<report::ReportLabel>(name);
        l.setCaption(caption);
        l.setGeometry(left, top, w, 5);
        l.setFont(f);
        l.setAlignment(a);
        return l;
    };
    auto rule = [&](report::ReportBand& band, double top) {
        auto& s = band.add<report::ReportShape>();
        s.setKind(report::ReportShape::Kind::HorizontalLine);
        s.setGeometry(0, top, width, 1);
    };

    report::ReportBand& header = Relatorio.pageHeader();
    header.setHeight(38.1);
    // The geometry is set again to make the title 7 mm high: 14 points are already about 4.9 mm,
    // too tight for the usual 5.
    label(header, QStringLiteral("ppTitulo"), QStringLiteral("Relação Inconsistências Contabilização"), 0, 2, width - 2,
          font(14, true), Alignment::Right)
        .setGeometry(0, 2, width - 2, 7);
    rule(header, 11);
    label(header, QStringLiteral("ppEmpresa"), QStringLiteral("Empresa:"), 0, 14, 18, font(9, false, true));
    label(header, QStringLiteral("pplbEmpresa"), QStringLiteral("-"), 19, 14, 150, font(9, false, true));
    label(header, QStringLiteral("ppPeriodo"), QStringLiteral("Período:"), 0, 20, 18, font(9, false, true));
    label(header, QStringLiteral("pplbPeriodo"), QStringLiteral("-"), 19, 20, 150, font(9, false, true));
    rule(header, 27);
    // Left edge, width and alignment repeat those of the detail items below, so a column has to be
    // changed in both places. The columns leave small gaps: Data starts at 13.2 and is 17 wide,
    // ending at 30.2, and Chave starts at 31.0.
    const struct {
        const char* caption;
        double left;
        double w;
        Alignment a;
    } headings[] = {{"Empresa", 0.5, 11, Alignment::Right}, {"Data", 13.2, 17, Alignment::Left},
                    {"Chave", 31.0, 17, Alignment::Right},  {"Espécie", 49.2, 36, Alignment::Left},
                    {"Documento", 86.5, 21, Alignment::Left}, {"Descrição", 108.0, 85.5, Alignment::Left}};
    for (const auto& h : headings) label(header, QString(), QString::fromUtf8(h.caption), h.left, 29, h.w, font(8), h.a);
    rule(header, 35);

    report::ReportBand& detail = Relatorio.detail();
    detail.setHeight(5);
    // Names each item after its field, so CODIGO_EMPRESA becomes ppCODIGO_EMPRESA.
    auto text = [&](const char* field, double left, double w, Alignment a) {
        auto& t = detail.add<report::ReportDataText>(QStringLiteral("pp") + QString::fromUtf8(field));
        t.setFieldName(QString::fromUtf8(field));
        t.setGeometry(left, 0.5, w, 4);
        t.setAlignment(a);
        t.setFont(font(8));
    };
    text("CODIGO_EMPRESA", 0.5, 11, Alignment::Right);
    text("DATA", 13.2, 17, Alignment::Left);
    text("CHAVE", 31.0, 17, Alignment::Right);
    text("ESPECIE", 49.2, 36, Alignment::Left);
    text("DOCUMENTO", 86.5, 21, Alignment::Left);
    // Prints the full text, not the 250 characters of the grid. Stretching lets a long description
    // take more than the 4 mm given here.
    auto& memo = detail.add<report::ReportMemo>(QStringLiteral("ppDESCRICAO_ERRO"));
    memo.setFieldName(QStringLiteral("DESCRICAO_ERRO"));
    memo.setGeometry(108.0, 0.5, 85.5, 4);
    memo.setStretch(true);
    memo.setFont(font(8));

    report::ReportBand& footer = Relatorio.pageFooter();
    footer.setHeight(8);
    rule(footer, 0.5);
    label(footer, QString(), QStringLiteral("Kelmo - Sistemas Corporativos - RB"), 0, 2, 80, font(9));
    auto& emissao = footer.add<report::ReportSystemData>(QStringLiteral("ppEmissao"));
    emissao.setKind(report::ReportSystemData::Kind::Date);
    emissao.setPrefix(QStringLiteral("Emissão: "));
    emissao.setGeometry(90, 2, 50, 5);
    emissao.setFont(font(9));
    auto& pagina = footer.add<report::ReportSystemData>(QStringLiteral("ppPagina"));
    pagina.setKind(report::ReportSystemData::Kind::PageNumber);
    pagina.setPrefix(QStringLiteral("Pag.: "));
    // Starts 30 mm before the band's right edge and is 30 mm wide, so with right alignment the
    // number ends at the edge.
    pagina.setGeometry(width - 30, 2, 30, 5);
    pagina.setAlignment(Alignment::Right);
    pagina.setFont(font(9));

    // The captions cannot be set here, since FormCreate has not yet fetched the texts. Capturing
    // this is sound because the report is a member of the same form.
    Relatorio.beforePrint = [this](report::Report&) { RelatorioBeforePrint(); };
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = session::RetornaNomeEmpresa(session::EmpresaAtual().toDouble());
    // Both ends of the period are the server's current date, in the short date format of the
    // settings; the client's clock is not used.
    const QString hoje = db::formatDateTime(db::formatSettings().shortDateFormat, session::DataHoraServidor());
    sPeriodoContabil = hoje + QStringLiteral(" a ") +
                       db::formatDateTime(db::formatSettings().shortDateFormat, session::DataHoraServidor());
    Q_Inconsistencia.open();
}

// Finds the labels by the names given in buildReport, so renaming one there means renaming it
// here.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    Relatorio.item<report::ReportLabel>(QStringLiteral("pplbEmpresa")).setCaption(sEmpresaContabil);
    Relatorio.item<report::ReportLabel>(QStringLiteral("pplbPeriodo")).setCaption(sPeriodoContabil);
}

// An empty std::function would throw when called; with the test, clearing printReport simply turns
// the button off.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    if (printReport) printReport(Relatorio);
}

}  // namespace errors
