/*
 * Produces the text of labels, fields, system values and memos and paints it on the band.
 * prepare() has to run before measuring or painting, because it binds the fields and discards the
 * memo's old layout. Single-line items work out their rectangle while painting. A memo wraps its
 * text once per printed band and uses the same lines to find its height, to move page breaks and
 * to paint its slice. Item positions stay in report units and become device pixels through the
 * context's scale and origin.
 */
#include "platform/report/TextItems.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/report/Report.h"
#include "platform/report/ReportBand.h"
#include "platform/report/ReportError.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace report {

namespace {

// Slack for comparisons of positions computed through different roundings.
constexpr double kEpsilon = 1e-6;

// A null gives empty text whatever the format. The format applies only to numbers and dates; other
// types fall through to the field's own display text.
QString valueText(const db::Field& field, const QString& format) {
    if (field.isNull()) return QString();
    if (!format.isEmpty()) {
        switch (field.dataType()) {
            case db::FieldType::Integer:
            case db::FieldType::Float:
                return db::formatFloat(format, field.asFloat());
            case db::FieldType::DateTime:
                return db::formatDateTime(format, field.asDateTime());
            default:
                break;
        }
    }
    return field.displayText();
}

}  // namespace

// ---------------------------------------------------------------- TextItem

int TextItem::qtAlignment() const {
    switch (alignment_) {
        case Alignment::Left:
            return Qt::AlignLeft;
        case Alignment::Right:
            return Qt::AlignRight;
        case Alignment::Centre:
            return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

// Sizes first and aligns to the band second, since right and centre alignment need the final
// width.
QRectF TextItem::placedRect(RenderContext& context, const QString& text) const {
    QRectF r = geometry();
    if (autoSize_) {
        const QFontMetricsF metrics(font(), context.device);
        // One device pixel of slack so that the text never counts as overflowing its rectangle.
        const double w = (metrics.horizontalAdvance(text) + 1) / context.scale;
        switch (alignment_) {
            case Alignment::Left:
                r.setWidth(w);
                break;
            case Alignment::Right:
                // Keeps the right edge: an item from 10 to 30 with text 12 wide now covers 18 to
                // 30. Centred, the same item would cover 14 to 26.
                r.setLeft(r.right() - w);
                break;
            case Alignment::Centre: {
                const double centre = r.center().x();
                r.setWidth(w);
                r.moveLeft(centre - w / 2);
                break;
            }
        }
    }
    if (alignToBand_) {
        switch (alignment_) {
            case Alignment::Left:
                r.moveLeft(0);
                break;
            case Alignment::Right:
                r.moveRight(context.bandWidth);
                break;
            case Alignment::Centre:
                r.moveLeft((context.bandWidth - r.width()) / 2);
                break;
        }
    }
    return r;
}

void TextItem::paint(RenderContext& context) {
    const QString s = text(context);
    const QRectF r = context.toDevice(placedRect(context, s));
    QPainter& painter = *context.painter;
    // Filled before the test for empty text, so an opaque item shows its background even without
    // text.
    if (!transparent_) painter.fillRect(r, background_);
    if (s.isEmpty()) return;
    painter.setFont(font());
    painter.setPen(textColour_);
    painter.drawText(r, qtAlignment() | Qt::AlignTop | Qt::TextSingleLine, s);
}

// ---------------------------------------------------------------- ReportLabel

QString ReportLabel::text(RenderContext&) const {
    return caption_;
}

// ---------------------------------------------------------------- FieldBinding

void FieldBinding::resolve(const ReportItem& item) {
    // Cleared first, so that a closed data set or a failed lookup leaves no field from an earlier
    // run behind.
    field_ = nullptr;
    // The item's own data set wins over the report's. With none, or a closed one, the item prints
    // empty instead of raising an error.
    resolvedDataset_ = dataset_ ? dataset_ : (item.report() ? item.report()->dataset() : nullptr);
    if (!resolvedDataset_ || !resolvedDataset_->active()) return;
    field_ = resolvedDataset_->findField(fieldName_);
    if (!field_)
        throw ReportError(
            QStringLiteral("Report item '%1': the data set has no field '%2'").arg(item.name(), fieldName_));
}

const db::Field* FieldBinding::current() const {
    // field_ is set only together with a data set, so testing it first makes the calls on the data
    // set valid. Record number 0 counts as having no current record.
    if (!field_ || !resolvedDataset_->active() || resolvedDataset_->recNo() == 0) return nullptr;
    return field_;
}

// ---------------------------------------------------------------- ReportDataText

void ReportDataText::prepare(RenderContext&) {
    binding_.resolve(*this);
}

QString ReportDataText::text(RenderContext&) const {
    const db::Field* field = binding_.current();
    return field ? valueText(*field, displayFormat_) : QString();
}

// ---------------------------------------------------------------- ReportSystemData

QString ReportSystemData::text(RenderContext& context) const {
    const QString dateFormat = db::formatSettings().shortDateFormat;
    const QString timeFormat = QStringLiteral("hh:nn:ss");
    switch (kind_) {
        case Kind::DateTime:
            // The time comes from the run's context and not from the clock at the moment of
            // painting.
            return prefix_ +
                   db::formatDateTime(dateFormat + QLatin1Char(' ') + timeFormat, context.printedAt);
        case Kind::Date:
            return prefix_ + db::formatDateTime(dateFormat, context.printedAt);
        case Kind::Time:
            return prefix_ + db::formatDateTime(timeFormat, context.printedAt);
        case Kind::PageNumber:
            return prefix_ + QString::number(context.pageNumber);
    }
    return prefix_;
}

// ---------------------------------------------------------------- ReportMemo

ReportMemo::ReportMemo() = default;
ReportMemo::~ReportMemo() = default;

void ReportMemo::prepare(RenderContext&) {
    // Makes the cached layout stale, so that one from an earlier run is not reused if a band
    // serial comes up again.
    laidOutFor_ = ~quint64(0);
    if (!binding_.fieldName().isEmpty()) binding_.resolve(*this);
}

QString ReportMemo::text(RenderContext&) const {
    if (binding_.fieldName().isEmpty()) return fixedText_;
    const db::Field* field = binding_.current();
    return field ? field->displayText() : QString();
}

void ReportMemo::layOut(RenderContext& context) {
    // Measuring, breaking and painting one band all call this; only the first call for a serial
    // builds the layout.
    if (laidOutFor_ == context.bandSerial && layout_) return;
    laidOutFor_ = context.bandSerial;
    QString s = text(context);
    // Pairs go first: replacing "\r" and "\n" singly would turn one "\r\n" into two breaks and add
    // a blank line. QTextLayout breaks at the line separator, not at "\n".
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    s.replace(QLatin1Char('\r'), QChar::LineSeparator);

    layout_ = std::make_unique<QTextLayout>(s, font(), context.device);
    QTextOption option{Qt::Alignment(qtAlignment())};
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    lines_.clear();
    const double lineWidth = width() * context.scale;
    double y = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        // The width decides how much text the line takes, so it has to be set before the height is
        // read.
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        const double top = this->top() + y / context.scale;
        y += line.height();
        lines_.push_back(Line{top, this->top() + y / context.scale, line.lineNumber()});
    }
    layout_->endLayout();
    // Even an empty text can yield one line, which would count towards the height.
    if (s.isEmpty()) lines_.clear();
}

double ReportMemo::neededHeight(RenderContext& context) {
    if (!stretch_) return height();
    layOut(context);
    // Line positions include the memo's top, so it is taken off again: a last bottom of 29 with
    // top 5 gives 24. The memo grows to that but never shrinks below its set height.
    const double textHeight = lines_.empty() ? 0 : lines_.back().bottom - top();
    return std::max(height(), textHeight);
}

double ReportMemo::adjustBreak(RenderContext& context, double breakAt) {
    layOut(context);
    // For lines at 5 to 17 and 17 to 29, a break at 20 moves up to 17, while a break at 17 stays
    // because it cuts no line.
    for (const Line& line : lines_)
        if (line.top < breakAt - kEpsilon && line.bottom > breakAt + kEpsilon) return line.top;
    return breakAt;
}

void ReportMemo::paint(RenderContext& context) {
    layOut(context);
    QPainter& painter = *context.painter;
    const double bottom = stretch_ ? neededHeight(context) + top() : this->bottom();
    if (!transparent()) {
        // The background is clipped to the slice, so a memo split over pages fills only its part
        // on each.
        const double from = std::max(top(), context.sliceTop);
        const double to = std::min(bottom, context.sliceBottom);
        if (to > from)
            painter.fillRect(context.toDevice(QRectF(left(), from, width(), to - from)), backgroundColour());
    }
    if (lines_.empty()) return;
    painter.setFont(font());
    painter.setPen(textColour());
    const QPointF position = context.toDevice(QRectF(left(), top(), 0, 0)).topLeft();
    for (const Line& line : lines_) {
        // Lines run downwards, so the first one that passes the memo's bottom ends the loop.
        // Without stretching, a line that fits only partly is left out whole.
        if (line.bottom > bottom + kEpsilon) break;
        // A line prints only in a slice that holds it whole, which is why adjustBreak() moves
        // breaks to line tops.
        if (line.top < context.sliceTop - kEpsilon || line.bottom > context.sliceBottom + kEpsilon) continue;
        layout_->lineAt(line.index).draw(&painter, position);
    }
}

}  // namespace report
