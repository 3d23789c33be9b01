#pragma once

#include "platform/db/Values.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Dataset;

// One column of a dataset; reads and writes the dataset's current record.
class Field {
public:
    Field(Dataset* dataset, QString name, FieldType type, int size, int index);

    Dataset& dataset() const { return *dataset_; }
    const QString& fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    int size() const { return size_; }
    int index() const { return index_; }

    QString displayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void setDisplayLabel(const QString& label) { displayLabel_ = label; }
    // Format of displayText(): for numbers Delphi-style patterns ("#,##0.00", "0.000"), for dates
    // a date pattern ("dd/mm/yyyy hh:nn").
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format) { displayFormat_ = format; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Defined in Dataset.h, which this header includes at its end: read for every cell of a list,
    // it is inlined where it is read.
    inline QVariant value() const;
    void setValue(const QVariant& value);
    // Value of the record as it was read (Null for a new record).
    QVariant oldValue() const;
    bool isNull() const;
    void clear() { setValue(QVariant()); }
    // Set once the field was assigned in the current edit.
    bool modified() const;

    QString asString() const { return variantToString(value()); }
    qint64 asInteger() const { return variantToInteger(value()); }
    double asFloat() const { return variantToFloat(value()); }
    QDateTime asDateTime() const { return variantToDateTime(value()); }
    QByteArray asBytes() const { return variantToBytes(value()); }
    bool asBoolean() const { return variantToBool(value()); }
    void setAsString(const QString& text);
    void setAsInteger(qint64 v) { setValue(QVariant(qlonglong(v))); }
    void setAsFloat(double v) { setValue(QVariant(v)); }
    void setAsDateTime(const QDateTime& v) { setValue(v.isValid() ? QVariant(v) : QVariant()); }
    void setAsBytes(const QByteArray& v) { setValue(v.isNull() ? QVariant() : QVariant(v)); }

    // Text for display, following displayFormat.
    QString displayText() const;

    // Converts a value to this field's type; raises ConversionError when it does not convert.
    QVariant coerce(const QVariant& value) const;

private:
    friend class Dataset;
    Dataset* dataset_;
    QString name_;
    FieldType type_;
    int size_;
    int index_;
    QString displayLabel_;
    QString displayFormat_;
    bool visible_ = true;
    bool readOnly_ = false;
};

// Formats a number with a Delphi-style pattern ("#,##0.00", "0.000", "#0.##") using the format settings.
QString formatFloat(const QString& pattern, double value);
// Formats a date-time with a Delphi-style pattern (dd, mm, yyyy, hh, nn, ss).
QString formatDateTime(const QString& pattern, const QDateTime& value);

}  // namespace db

// The dataset, for the field's value.
#include "platform/db/Dataset.h"
