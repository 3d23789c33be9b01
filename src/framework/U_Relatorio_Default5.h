#pragma once

#include "platform/report/GraphicItems.h"
#include "platform/report/Report.h"
#include "platform/report/TextItems.h"

class QWidget;

namespace framework {

// The company's standard page frame: the logo and the title in the page header, the system's
// name, the issue date and time and the page number in the page footer. Positions are in screen
// pixels on an A4 page with margins of 10 mm.
class TF_Relatorio_Default5 : public report::Report {
public:
    TF_Relatorio_Default5();

    // Page header: the logo at the left, the title at the right, a line below them.
    report::ReportBand* QRBand2;
    report::ReportImage* QRImage1;
    report::ReportLabel* QRLabel1;
    report::ReportShape* QRShape2;

    // Page footer.
    report::ReportBand* QRBand4;
    report::ReportShape* ShapeRodape;
    report::ReportLabel* QRLabel4;
    report::ReportLabel* QRLabel5;
    report::ReportSystemData* QRSysData1;
    report::ReportLabel* QRLabel6;
    report::ReportSystemData* QRSysData2;

    // Both load the company's logo into QRImage1 the first time either runs (its tag marks it).
    void QuickRepBeforePrint();
    void QRBand2BeforePrint();

    // Shows the preview window and returns when the user has closed it; the other windows stay
    // usable meanwhile. A failure of the report while it was shown is raised afterwards.
    void previewAndWait(QWidget* parent = nullptr);

    // The picture the logo image holds until the logo is loaded.
    static QImage placeholderLogo();

private:
    void carregaLogotipo();
};

}  // namespace framework
