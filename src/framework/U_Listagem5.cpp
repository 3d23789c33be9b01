/*
 * Builds a columnar report from the columns of an on-screen grid. The constructor adjusts the
 * inherited bands and creates the column header and detail bands; a CriaRelatorio overload then
 * attaches the grid's dataset and passes its columns one by one to adicionaColuna. Each column
 * becomes a header label with a data text beneath it. The page starts turning landscape when a
 * column overruns it, and columns that still do not fit are left out.
 */
#include "framework/U_Listagem5.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GridView.h"

#include <initializer_list>

namespace framework {

namespace {

db::FieldType typeOf(const ui::GridColumn& column) {
    // A column without a field counts as Unknown, which both alignment functions send to the left.
    const db::Field* field = column.field();
    return field ? field->dataType() : db::FieldType::Unknown;
}

// Numbers to the right.
report::Alignment dataGridAlignment(const ui::GridColumn& column) {
    switch (typeOf(column)) {
        case db::FieldType::Integer:
        case db::FieldType::Float:
            return report::Alignment::Right;
        default:
            return report::Alignment::Left;
    }
}

// Numbers, strings and dates to the right.
report::Alignment viewAlignment(const ui::GridColumn& column) {
    switch (typeOf(column)) {
        case db::FieldType::String:
        case db::FieldType::Integer:
        case db::FieldType::Float:
        case db::FieldType::DateTime:
            return report::Alignment::Right;
        default:
            return report::Alignment::Left;
    }
}

}  // namespace

TF_Listagem5::TF_Listagem5() {
    QRBand2->setHeight(66);
    QRLabel1->setTop(40);
    QRLabel1->setHeight(24);
    QFont title = QRLabel1->font();
    title.setPointSize(14);
    QRLabel1->setFont(title);
    QRImage1->setHeight(61);
    QRShape2->setEnabled(false);

    QRBand4->frame().top = true;
    ShapeRodape->setEnabled(false);
    QRLabel4->setLeft(2);
    QRLabel5->setLeft(393);
    QRSysData1->setLeft(451);
    QRLabel6->setLeft(605);

    // adicionaColuna writes through both band pointers, so they must be set here before any
    // CriaRelatorio call.
    ColumnHeaderBand1 = &columnHeader();
    ColumnHeaderBand1->setName(QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->setColour(QColor(192, 192, 192));
    ColumnHeaderBand1->setHeight(20);
    DetailBand1 = &detail();
    DetailBand1->setName(QStringLiteral("DetailBand1"));
    DetailBand1->setColour(Qt::white);
    DetailBand1->setHeight(17);
}

void TF_Listagem5::CriaRelatorio(ui::DBGrid* Grid) {
    db::Dataset* dataset = Grid->dataSet();
    setDataset(dataset);
    // The report is given the null dataset as well, but without one no columns are created.
    if (!dataset) return;
    for (ui::GridColumn* column : Grid->columns())
        adicionaColuna(dataset, column->caption(), column->fieldName(), column->width(),
                       dataGridAlignment(*column));
}

void TF_Listagem5::CriaRelatorio(ui::GridTableView* cxGridTV) {
    db::Dataset* dataset = cxGridTV->dataSet();
    setDataset(dataset);
    if (!dataset) return;
    for (ui::GridColumn* column : cxGridTV->columns())
        adicionaColuna(dataset, column->caption(), column->fieldName(), column->width(),
                       viewAlignment(*column));
}

void TF_Listagem5::CriaRelatorio(ui::GridBandedTableView* cxGridBDTV) {
    db::Dataset* dataset = cxGridBDTV->dataSet();
    setDataset(dataset);
    if (!dataset) return;
    for (ui::GridColumn* column : cxGridBDTV->columns())
        if (cxGridBDTV->columnShown(*column))
            adicionaColuna(dataset, column->caption(), column->fieldName(), column->width(),
                           viewAlignment(*column));
}

void TF_Listagem5::adicionaColuna(db::Dataset* dataset, const QString& caption, const QString& fieldName,
                                  int width, report::Alignment alignment) {
    // The label is placed to the right of the earlier ones, so the order of calls is the order of
    // columns on paper.
    auto& label = ColumnHeaderBand1->addToRight<report::ReportLabel>(width);
    label.setAutoSize(false);
    label.setCaption(caption);
    QFont bold = baseFont();
    bold.setBold(true);
    label.setFont(bold);
    label.setTransparent(true);
    label.setAlignment(alignment);

    auto& text = DetailBand1->add<report::ReportDataText>();
    text.setAutoSize(false);
    text.setDataset(dataset);
    text.setFieldName(fieldName);
    // Position and width come from the label, keeping values under their caption. The band height
    // of 17 gives a text 15 high, with one pixel free above and below.
    text.setGeometry(label.left(), 1, label.width(), DetailBand1->height() - 2);
    text.setAlignment(alignment);

    // The first column that passes the right edge of a portrait page turns it. The orientation
    // test makes this happen once per report, so the four items are not shifted again by later
    // columns.
    if (DetailBand1->width() < text.right() && page().orientation() == report::Orientation::Portrait) {
        page().setOrientation(report::Orientation::Landscape);
        for (report::ReportItem* item :
             std::initializer_list<report::ReportItem*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2})
            item->setLeft(item->left() + kLandscapeShift);
    }
    // Tested again because the turn may have made room. A column that still overruns loses both
    // its parts, so no caption stands without values; the callers' loops go on, and later columns
    // are still tried.
    if (DetailBand1->width() < text.right()) {
        DetailBand1->remove(text);
        ColumnHeaderBand1->remove(label);
    }
}

}  // namespace framework
