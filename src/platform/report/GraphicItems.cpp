/*
 * Paints the pictures, lines and rectangles of a report: each paint turns the item's rectangle
 * into device coordinates through the RenderContext and draws there with the context's painter.
 */
#include "platform/report/GraphicItems.h"

#include "platform/report/Units.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace report {

void ReportImage::paint(RenderContext& context) {
    if (image_.isNull()) return;
    QRectF r = context.toDevice(geometry());
    if (!stretch_) {
        // The picture's own size at its resolution (screen resolution when it records none).
        const double dpmX =
            image_.dotsPerMeterX() > 0 ? image_.dotsPerMeterX() : kScreenPixelsPerInch / 0.0254;
        const double dpmY =
            image_.dotsPerMeterY() > 0 ? image_.dotsPerMeterY() : kScreenPixelsPerInch / 0.0254;
        const double deviceDpm = context.device->logicalDpiX() / 0.0254;
        // A 96-pixel-wide picture that records no resolution counts as one inch, so on a 1200 dpi
        // device it becomes 1200 units wide.
        r.setSize(QSizeF(image_.width() * deviceDpm / dpmX, image_.height() * deviceDpm / dpmY));
        context.painter->save();
        // Intersecting keeps a clip already set on the painter in force; the restore below lifts
        // this one, which would otherwise cut off later items.
        context.painter->setClipRect(context.toDevice(geometry()), Qt::IntersectClip);
        context.painter->drawImage(r, image_);
        context.painter->restore();
        return;
    }
    context.painter->drawImage(r, image_);
}

void ReportShape::paint(RenderContext& context) {
    const QRectF r = context.toDevice(geometry());
    QPainter& painter = *context.painter;
    // A 1-pixel pen at 600 dpi is 600 / 96 = 6.25 device units wide. The flat cap stops lines
    // exactly at the rectangle's edge.
    const double deviceWidth = penWidth_ * context.device->logicalDpiX() / kScreenPixelsPerInch;
    painter.setPen(QPen(colour_, deviceWidth, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    switch (kind_) {
        case Kind::HorizontalLine:
            painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
            break;
        case Kind::VerticalLine:
            painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
            break;
        case Kind::Rectangle:
            painter.drawRect(r);
            break;
    }
}

}  // namespace report
