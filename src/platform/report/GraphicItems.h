#pragma once

#include "platform/report/ReportItem.h"

#include <QColor>
#include <QImage>

namespace report {

// A picture; stretched to the item's rectangle, or drawn at its own size from the top-left corner.
class ReportImage : public ReportItem {
public:
    const QImage& image() const { return image_; }
    void setImage(const QImage& image) { image_ = image; }
    // Empties the picture: nothing prints.
    void clear() { image_ = QImage(); }
    bool isEmpty() const { return image_.isNull(); }
    bool stretch() const { return stretch_; }
    void setStretch(bool on) { stretch_ = on; }

    void paint(RenderContext& context) override;

private:
    QImage image_;
    bool stretch_ = true;
};

// A line or a rectangle. A horizontal line runs across the middle of the item's rectangle, a
// vertical one down its middle. Pen widths are in screen pixels (1 = 1/96 inch).
class ReportShape : public ReportItem {
public:
    enum class Kind { HorizontalLine, VerticalLine, Rectangle };
    Kind kind() const { return kind_; }
    void setKind(Kind kind) { kind_ = kind; }
    double penWidth() const { return penWidth_; }
    void setPenWidth(double pixels) { penWidth_ = pixels; }
    const QColor& colour() const { return colour_; }
    void setColour(const QColor& colour) { colour_ = colour; }

    void paint(RenderContext& context) override;

private:
    Kind kind_ = Kind::HorizontalLine;
    double penWidth_ = 1;
    QColor colour_ = Qt::black;
};

}  // namespace report
