/*
 * Holds an item's defaults: what it has not set itself comes from its band's report, and its
 * printing hooks assume a fixed height.
 */
#include "platform/report/ReportItem.h"

#include "platform/report/Report.h"
#include "platform/report/ReportBand.h"

namespace report {

ReportItem::~ReportItem() = default;

void ReportItem::setGeometry(double left, double top, double width, double height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

const Report* ReportItem::report() const {
    return band_ ? &band_->report() : nullptr;
}

QFont ReportItem::font() const {
    if (font_) return *font_;
    // An item that is not on a band yet has no report to ask, so it gets Qt's default font.
    return band_ ? band_->report().baseFont() : QFont();
}

void ReportItem::prepare(RenderContext&) {}

double ReportItem::neededHeight(RenderContext&) {
    return height_;
}

double ReportItem::adjustBreak(RenderContext&, double breakAt) {
    return breakAt;
}

}  // namespace report
