/*
 * Keeps a band's items in one owning vector and answers layout and lookup questions from it.
 * Adding an item also sets its back pointer to the band, through which the item reaches the
 * report.
 */
#include "platform/report/ReportBand.h"

#include "platform/report/Report.h"

#include <algorithm>

namespace report {

ReportBand::ReportBand(Report& report, BandKind kind, const QString& name)
    : report_(&report), kind_(kind), name_(name) {}

double ReportBand::width() const {
    return report_->bandWidth();
}

void ReportBand::adopt(std::unique_ptr<ReportItem> item, const QString& name) {
    item->band_ = this;
    item->setName(name);
    items_.push_back(std::move(item));
}

double ReportBand::rightmostEdge(const ReportItem* except) const {
    double edge = 0;
    for (const auto& item : items_)
        if (item.get() != except && item->enabled()) edge = std::max(edge, item->right());
    return edge;
}

double ReportBand::nextFreeLeft(const ReportItem* except) const {
    // Asked apart from rightmostEdge(), whose 0 can also come from an item that ends at 0. If the
    // enabled items end at 30 and 50, the result is 50 plus the gap converted to report units.
    const bool any = std::any_of(items_.begin(), items_.end(),
                                 [&](const auto& item) { return item.get() != except && item->enabled(); });
    return any ? rightmostEdge(except) + report_->page().fromPixels(kPixelsBetweenItems) : 0;
}

bool ReportBand::remove(const ReportItem& item) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == &item; });
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
}

ReportItem* ReportBand::find(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (const auto& item : items_)
        if (item->name().compare(name, Qt::CaseInsensitive) == 0) return item.get();
    return nullptr;
}

}  // namespace report
