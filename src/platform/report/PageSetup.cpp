/*
 * Turns paper, orientation and margins into the sheet size, the usable area and the layout of a
 * paint device.
 */
#include "platform/report/PageSetup.h"

namespace report {

PageSetup::PageSetup() : paper_(QPageSize::A4) {}

void PageSetup::setPaperSize(QPageSize::PageSizeId id) {
    paper_ = QPageSize(id);
}

void PageSetup::setCustomPaperSize(double widthMm, double heightMm) {
    // ExactMatch keeps a size that is merely close to a standard one from being replaced by it.
    paper_ = QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QSizeF PageSetup::sheetSizeMm() const {
    const QSizeF upright = paper_.size(QPageSize::Millimeter);
    return orientation_ == Orientation::Portrait ? upright : upright.transposed();
}

void PageSetup::setMarginsMm(double left, double top, double right, double bottom) {
    margins_ = QMarginsF(left, top, right, bottom);
}

double PageSetup::usableWidth() const {
    // A4 with 10 mm margins gives 210 - 20 = 190 mm upright and 297 - 20 = 277 mm in landscape.
    return fromMm(sheetSizeMm().width() - margins_.left() - margins_.right());
}

double PageSetup::usableHeight() const {
    return fromMm(sheetSizeMm().height() - margins_.top() - margins_.bottom());
}

QPageLayout PageSetup::deviceLayout() const {
    // The paper goes in upright because QPageLayout applies the orientation itself.
    return QPageLayout(paper_,
                       orientation_ == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace report
