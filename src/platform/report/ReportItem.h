#pragma once

#include <QDateTime>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QPaintDevice;

namespace report {

class Report;
class ReportBand;

// State of one printing run that items read while they measure and paint themselves.
struct RenderContext {
    QPainter* painter = nullptr;
    QPaintDevice* device = nullptr;
    const Report* report = nullptr;
    double scale = 1;      // device pixels per report unit
    QPointF origin;        // device position of the top-left corner of the band being printed
    double bandWidth = 0;  // in report units
    double sliceTop = 0;   // part of the band that lies on this page, in band units
    double sliceBottom = 0;
    int pageNumber = 0;
    QDateTime printedAt;
    quint64 bandSerial = 0;  // changes with every band printed; items key their caches on it

    // Device rectangle of a rectangle given in band units.
    QRectF toDevice(const QRectF& r) const {
        return QRectF(origin.x() + r.x() * scale, origin.y() + r.y() * scale, r.width() * scale,
                      r.height() * scale);
    }
};

// Something placed on a band at left, top, width and height in the report's units. Found by name.
class ReportItem {
public:
    ReportItem() = default;
    virtual ~ReportItem();
    ReportItem(const ReportItem&) = delete;
    ReportItem& operator=(const ReportItem&) = delete;

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    double right() const { return left_ + width_; }
    double bottom() const { return top_ + height_; }
    QRectF geometry() const { return QRectF(left_, top_, width_, height_); }
    void setGeometry(double left, double top, double width, double height);
    void setLeft(double left) { left_ = left; }
    void setTop(double top) { top_ = top; }
    void setWidth(double width) { width_ = width; }
    void setHeight(double height) { height_ = height; }

    // A disabled item neither prints nor counts when items are placed to the right of others.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Free number for the report's own code (e.g. "already loaded").
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // The item's own font, or the report's base font when it has none.
    QFont font() const;
    void setFont(const QFont& font) { font_ = font; }
    bool hasOwnFont() const { return font_.has_value(); }

    ReportBand* band() const { return band_; }
    const Report* report() const;

    // --- printing, called by the report
    // Once per run, before any band prints (resolve fields).
    virtual void prepare(RenderContext& context);
    // Height the item needs for the current record; more than height() only for stretching items.
    virtual double neededHeight(RenderContext& context);
    // Moves a page break (band units) up to the top of a line that it would cut through.
    virtual double adjustBreak(RenderContext& context, double breakAt);
    // True for an item that paints, on each page, only its part that lies on the page (see
    // RenderContext's slice); other items print whole on the page where their top is.
    virtual bool paintsInParts() const { return false; }
    // Paints the item; context.origin is the band's top-left corner on the device.
    virtual void paint(RenderContext& context) = 0;

private:
    friend class ReportBand;
    QString name_;
    double left_ = 0;
    double top_ = 0;
    double width_ = 0;
    double height_ = 0;
    bool enabled_ = true;
    int tag_ = 0;
    std::optional<QFont> font_;
    ReportBand* band_ = nullptr;
};

}  // namespace report
