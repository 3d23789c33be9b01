#pragma once

#include "platform/report/ReportItem.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace report {

class Report;

enum class BandKind { PageHeader, ColumnHeader, Detail, PageFooter };

// Lines along the edges of a band; width in screen pixels (1 = 1/96 inch).
struct BandFrame {
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
    QColor colour = Qt::black;
    double width = 1;
};

// A horizontal strip of the page that holds items. Its width is the report's usable width.
class ReportBand {
public:
    ReportBand(Report& report, BandKind kind, const QString& name);
    ReportBand(const ReportBand&) = delete;
    ReportBand& operator=(const ReportBand&) = delete;

    Report& report() const { return *report_; }
    BandKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // In the report's units; a detail band grows beyond it with its stretching memos.
    double height() const { return height_; }
    void setHeight(double height) { height_ = height; }
    const QColor& colour() const { return colour_; }
    void setColour(const QColor& colour) { colour_ = colour; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    BandFrame& frame() { return frame_; }
    const BandFrame& frame() const { return frame_; }
    // The report's usable width, in its units.
    double width() const;

    // Runs before the band prints (once per page for headers and footers, once per record for
    // the detail band); clearing `print` leaves the band out this time.
    std::function<void(ReportBand& band, bool& print)> beforePrint;

    // --- items, owned by the band, in the order they were added (which is the painting order)
    template <class T>
    T& add(const QString& name = QString()) {
        static_assert(std::is_base_of_v<ReportItem, T>);
        auto item = std::make_unique<T>();
        T& ref = *item;
        adopt(std::move(item), name);
        return ref;
    }
    // Adds an item to the right of the items already on the band: its left edge 10 screen pixels
    // after the right edge of the rightmost enabled item (0 on a band with none), at the band's
    // top and as high as the band.
    template <class T>
    T& addToRight(double width, const QString& name = QString()) {
        T& item = add<T>(name);
        item.setGeometry(nextFreeLeft(&item), 0, width, height_);
        return item;
    }
    // Right edge of the rightmost enabled item, 0 when there is none; `except` is not counted.
    double rightmostEdge(const ReportItem* except = nullptr) const;
    // Left edge of an item added to the right of the others.
    double nextFreeLeft(const ReportItem* except = nullptr) const;

    // Removes and destroys the item; false when it is not on this band.
    bool remove(const ReportItem& item);
    ReportItem* find(const QString& name) const;
    const std::vector<std::unique_ptr<ReportItem>>& items() const { return items_; }

    static constexpr double kPixelsBetweenItems = 10;

private:
    void adopt(std::unique_ptr<ReportItem> item, const QString& name);

    Report* report_;
    BandKind kind_;
    QString name_;
    double height_ = 0;
    QColor colour_ = Qt::white;
    bool enabled_ = true;
    BandFrame frame_;
    std::vector<std::unique_ptr<ReportItem>> items_;
};

}  // namespace report
