#pragma once

#include "platform/report/ReportItem.h"

#include <QColor>

#include <memory>
#include <vector>

class QTextLayout;

namespace db {
class Dataset;
class Field;
}  // namespace db

namespace report {

enum class Alignment { Left, Right, Centre };

// An item that prints one text: alignment within its rectangle, colours, and optionally sizing
// itself to the text or aligning itself to the band's edges.
class TextItem : public ReportItem {
public:
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment) { alignment_ = alignment; }

    // The width follows the text: a left-aligned item keeps its left edge, a right-aligned one
    // its right edge, a centred one its centre.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on) { autoSize_ = on; }

    // The item sits at the band's left edge, right edge or centre, as its alignment says,
    // whatever its left; it follows the band when the orientation changes.
    bool alignToBand() const { return alignToBand_; }
    void setAlignToBand(bool on) { alignToBand_ = on; }

    // A transparent item shows the band behind it; otherwise its rectangle is filled.
    bool transparent() const { return transparent_; }
    void setTransparent(bool on) { transparent_ = on; }
    const QColor& backgroundColour() const { return background_; }
    void setBackgroundColour(const QColor& colour) { background_ = colour; }

    const QColor& textColour() const { return textColour_; }
    void setTextColour(const QColor& colour) { textColour_ = colour; }

    // Text that the item prints for the current record and page.
    virtual QString text(RenderContext& context) const = 0;

    // Rectangle (band units) where the text goes, after auto-size and alignment to the band.
    QRectF placedRect(RenderContext& context, const QString& text) const;

    void paint(RenderContext& context) override;

protected:
    int qtAlignment() const;

private:
    Alignment alignment_ = Alignment::Left;
    bool autoSize_ = false;
    bool alignToBand_ = false;
    bool transparent_ = true;
    QColor background_ = Qt::white;
    QColor textColour_ = Qt::black;
};

// Fixed text.
class ReportLabel : public TextItem {
public:
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }
    QString text(RenderContext& context) const override;

private:
    QString caption_;
};

// A field of a data set, by name: the report's data set unless the binding names another.
class FieldBinding {
public:
    const QString& fieldName() const { return fieldName_; }
    void setFieldName(const QString& name) { fieldName_ = name; }
    db::Dataset* dataset() const { return dataset_; }
    void setDataset(db::Dataset* dataset) { dataset_ = dataset; }

    // Finds the field for a run; raises ReportError when the data set has no such field.
    void resolve(const ReportItem& item);
    // The field on the current record, or nullptr when there is no data set or no record.
    const db::Field* current() const;

private:
    QString fieldName_;
    db::Dataset* dataset_ = nullptr;
    db::Dataset* resolvedDataset_ = nullptr;
    const db::Field* field_ = nullptr;
};

// Value of a field of the current record. Without a display format of its own it prints the
// field's display text (which follows the field's display format).
class ReportDataText : public TextItem {
public:
    const QString& fieldName() const { return binding_.fieldName(); }
    void setFieldName(const QString& name) { binding_.setFieldName(name); }
    void setDataset(db::Dataset* dataset) { binding_.setDataset(dataset); }

    // Delphi-style pattern: "#,##0.00" for numbers, "dd/mm/yyyy" for dates.
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format) { displayFormat_ = format; }

    void prepare(RenderContext& context) override;
    QString text(RenderContext& context) const override;

private:
    FieldBinding binding_;
    QString displayFormat_;
};

// Date and time of printing, or the page number, after an optional prefix.
class ReportSystemData : public TextItem {
public:
    enum class Kind { DateTime, Date, Time, PageNumber };
    Kind kind() const { return kind_; }
    void setKind(Kind kind) { kind_ = kind; }
    const QString& prefix() const { return prefix_; }
    void setPrefix(const QString& prefix) { prefix_ = prefix; }
    QString text(RenderContext& context) const override;

private:
    Kind kind_ = Kind::DateTime;
    QString prefix_;
};

// Word-wrapped text of a field (or fixed text when no field is named). A stretching memo grows
// with its text and makes its band grow with it; a band taller than a page breaks between lines.
class ReportMemo : public TextItem {
public:
    ReportMemo();
    ~ReportMemo() override;

    const QString& fieldName() const { return binding_.fieldName(); }
    void setFieldName(const QString& name) { binding_.setFieldName(name); }
    void setDataset(db::Dataset* dataset) { binding_.setDataset(dataset); }
    const QString& fixedText() const { return fixedText_; }
    void setFixedText(const QString& text) { fixedText_ = text; }
    bool stretch() const { return stretch_; }
    void setStretch(bool on) { stretch_ = on; }

    void prepare(RenderContext& context) override;
    QString text(RenderContext& context) const override;
    double neededHeight(RenderContext& context) override;
    double adjustBreak(RenderContext& context, double breakAt) override;
    bool paintsInParts() const override { return true; }
    void paint(RenderContext& context) override;

private:
    struct Line {
        double top;     // band units
        double bottom;  // band units
        int index;
    };
    void layOut(RenderContext& context);

    FieldBinding binding_;
    QString fixedText_;
    bool stretch_ = true;
    std::unique_ptr<QTextLayout> layout_;
    std::vector<Line> lines_;
    quint64 laidOutFor_ = ~quint64(0);
};

}  // namespace report
