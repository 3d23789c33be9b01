/*
 * Builds the standard page of the printed reports, with a logo and title band above and an issue
 * time and page number band below. The constructor fixes the page setup first and lays the items
 * out from the band width that results. The logo begins as a drawn placeholder and is replaced
 * when printing starts, through hooks on the report and on the header band that lead to one
 * loader. The preview shows the report in a window of its own and holds the caller in a local
 * event loop until that window is closed.
 */
#include "framework/U_Relatorio_Default5.h"

#include "platform/report/ReportPreview.h"
#include "session/U_Funcoes.h"

#include <QEventLoop>
#include <QPainter>

#include <exception>

namespace framework {

namespace {

QFont arial(int points, bool bold = false) {
    QFont f(QStringLiteral("Arial"), points);
    f.setBold(bold);
    return f;
}

}  // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5() {
    using report::Alignment;
    setTitle(QStringLiteral("Visualização"));
    report::PageSetup& setup = page();
    setup.setPaperSize(QPageSize::A4);
    setup.setOrientation(report::Orientation::Portrait);
    setup.setMarginsMm(10, 10, 10, 10);
    setup.setUnits(report::Units::Pixels);
    setBaseFont(arial(10));
    // Read after paper, orientation, margins and units are set, because the band width depends on
    // them. It is a copy for portrait A4: a later change of the page leaves this number as it was.
    const double width = bandWidth();

    QRBand2 = &pageHeader();
    QRBand2->setName(QStringLiteral("QRBand2"));
    QRBand2->setHeight(57);
    QRImage1 = &QRBand2->add<report::ReportImage>(QStringLiteral("QRImage1"));
    QRImage1->setGeometry(0, 0, 150, 50);
    QRImage1->setStretch(true);
    QRImage1->setImage(placeholderLogo());
    QRLabel1 = &QRBand2->add<report::ReportLabel>(QStringLiteral("QRLabel1"));
    QRLabel1->setCaption(QStringLiteral("Título do Relatório"));
    // The box starts 400 pixels before the band's right edge and is 400 wide, so it ends exactly
    // at that edge and a longer title grows to the left.
    QRLabel1->setGeometry(width - 400, 14, 400, 22);
    QRLabel1->setFont(arial(12, true));
    QRLabel1->setAlignment(Alignment::Right);
    QRLabel1->setAlignToBand(true);
    QRShape2 = &QRBand2->add<report::ReportShape>(QStringLiteral("QRShape2"));
    QRShape2->setKind(report::ReportShape::Kind::HorizontalLine);
    QRShape2->setGeometry(0, 50, width, 7);
    // The hooks here and at the end capture `this`, so the object must outlive any printing that
    // calls them.
    QRBand2->beforePrint = [this](report::ReportBand&, bool&) { QRBand2BeforePrint(); };

    QRBand4 = &pageFooter();
    QRBand4->setName(QStringLiteral("QRBand4"));
    QRBand4->setHeight(24);
    ShapeRodape = &QRBand4->add<report::ReportShape>(QStringLiteral("ShapeRodape"));
    ShapeRodape->setKind(report::ReportShape::Kind::HorizontalLine);
    ShapeRodape->setGeometry(0, 0, width, 5);
    auto footerLabel = [this](const QString& name, const QString& caption, double left, double w) {
        auto* label = &QRBand4->add<report::ReportLabel>(name);
        label->setCaption(caption);
        label->setGeometry(left, 6, w, 17);
        label->setFont(arial(10));
        return label;
    };
    QRLabel4 =
        footerLabel(QStringLiteral("QRLabel4"), QStringLiteral(" KELMO - Sistemas Corporativos"), 0, 230);
    QRLabel5 = footerLabel(QStringLiteral("QRLabel5"), QStringLiteral("Emissão:"), 380, 56);
    QRSysData1 = &QRBand4->add<report::ReportSystemData>(QStringLiteral("QRSysData1"));
    QRSysData1->setKind(report::ReportSystemData::Kind::DateTime);
    QRSysData1->setGeometry(438, 6, 130, 17);
    QRSysData1->setFont(arial(10));
    QRLabel6 = footerLabel(QStringLiteral("QRLabel6"), QStringLiteral("Página:"), 610, 52);
    QRSysData2 = &QRBand4->add<report::ReportSystemData>(QStringLiteral("QRSysData2"));
    QRSysData2->setKind(report::ReportSystemData::Kind::PageNumber);
    QRSysData2->setGeometry(width - 50, 6, 50, 17);
    QRSysData2->setFont(arial(10));
    QRSysData2->setAlignment(Alignment::Right);
    QRSysData2->setAlignToBand(true);

    beforePrint = [this](report::Report&) { QuickRepBeforePrint(); };
}

void TF_Relatorio_Default5::QuickRepBeforePrint() {
    carregaLogotipo();
}

void TF_Relatorio_Default5::QRBand2BeforePrint() {
    carregaLogotipo();
}

// The tag is set before the load is tried, so a load that throws is not repeated for the second
// hook or the next page. A disabled image returns untagged and can still load once it is enabled.
// A null logo empties the image, while an exception leaves the placeholder in it.
void TF_Relatorio_Default5::carregaLogotipo() {
    if (!QRImage1->enabled() || QRImage1->tag() != 0) return;
    QRImage1->setTag(1);
    try {
        const QImage logo = session::RetornaLogotipoEmpresa();
        if (logo.isNull())
            QRImage1->clear();
        else
            QRImage1->setImage(logo);
    } catch (...) {
        // The report prints with the picture it has.
    }
}

// The loop's quit is connected before the window shows, so a close cannot be missed. The failure
// is rethrown only after the loop has ended, which carries it to the caller instead of through
// Qt's event dispatch.
void TF_Relatorio_Default5::previewAndWait(QWidget* parent) {
    report::ReportPreview preview(*this, parent);
    preview.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&preview, &QDialog::finished, &loop, &QEventLoop::quit);
    preview.show();
    loop.exec();
    if (std::exception_ptr failure = preview.failure()) std::rethrow_exception(failure);
}

QImage TF_Relatorio_Default5::placeholderLogo() {
    QImage picture(150, 50, QImage::Format_RGB32);
    picture.fill(QColor(235, 235, 235));
    QPainter painter(&picture);
    painter.setPen(QColor(160, 160, 160));
    // A one-pixel outline covers one pixel more than the size given, so 149 by 49 ends on the last
    // column and row of the 150 by 50 picture.
    painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    painter.drawLine(0, 0, picture.width() - 1, picture.height() - 1);
    painter.drawLine(0, picture.height() - 1, picture.width() - 1, 0);
    return picture;
}

}  // namespace framework
