#pragma once

#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <vector>

class QButtonGroup;

namespace ui {

// Binds a control to one field of a data source and tells it when to redisplay or write.
class FieldLink : public db::DataLink {
public:
    FieldLink(std::function<void()> refresh, std::function<void()> update);
    ~FieldLink() override;
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    db::DataSource* dataSource() const { return source_; }
    void setDataSource(db::DataSource* source);
    const QString& fieldName() const { return fieldName_; }
    void setFieldName(const QString& name);
    // The bound field while the dataset is open, else null.
    db::Field* field() const;
    bool editing() const;
    // Puts a browsing dataset into edit state when the source allows it; true when editable.
    bool edit();
    bool canModify() const;

    void dataEvent(db::DataEvent event, db::Field* field, int row) override;
    void dataSourceDestroyed(db::DataSource*) override { source_ = nullptr; }

private:
    std::function<void()> refresh_;
    std::function<void()> update_;
    db::DataSource* source_ = nullptr;
    QString fieldName_;
    bool updating_ = false;
    // The field last found, for the dataset and fields generation it was found in.
    mutable db::Field* found_ = nullptr;
    mutable const db::Dataset* foundIn_ = nullptr;
    mutable quint64 foundGeneration_ = 0;
};

// Data-aware one-line edit box. Text typed by the user reaches the field when the control is
// left or the record is posted.
class DBEdit : public QLineEdit, public DataControl {
    Q_OBJECT
public:
    DBEdit(const QString& name, QWidget* parent = nullptr);
    FieldLink& link() { return link_; }
    void bind(db::DataSource* source, const QString& fieldName);
    void commitEdit() override;
    bool modifiedByUser() const { return modified_; }
    // Redisplays the field's value, dropping text not yet written.
    void reset();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void takeOnlyWhatTheFieldHolds(const db::Field* field);

    FieldLink link_;
    bool modified_ = false;
    bool settingText_ = false;
    db::FieldType validatedType_ = db::FieldType::Unknown;
};

// Data-aware memo with a maximum length (0: the field's size, or none).
class DBMemo : public QPlainTextEdit, public DataControl {
    Q_OBJECT
public:
    DBMemo(const QString& name, QWidget* parent = nullptr);
    FieldLink& link() { return link_; }
    void bind(db::DataSource* source, const QString& fieldName);
    void setMaxLength(int length) { maxLength_ = length; }
    int maxLength() const { return maxLength_; }
    void commitEdit() override;

private:
    void reset();
    FieldLink link_;
    int maxLength_ = 0;
    bool modified_ = false;
    bool settingText_ = false;
};

// Data-aware check box: the field holds valueChecked or valueUnchecked.
class DBCheckBox : public QCheckBox, public DataControl {
    Q_OBJECT
public:
    DBCheckBox(const QString& name, const QString& caption, QWidget* parent = nullptr);
    FieldLink& link() { return link_; }
    void bind(db::DataSource* source, const QString& fieldName);
    QString valueChecked = QStringLiteral("True");
    QString valueUnchecked = QStringLiteral("False");
    void commitEdit() override {}

private:
    void reset();
    FieldLink link_;
    bool settingState_ = false;
};

// Data-aware radio group: item i stands for values[i] (or its caption when no values are given).
class DBRadioGroup : public QGroupBox, public DataControl {
    Q_OBJECT
public:
    DBRadioGroup(const QString& name, const QString& caption, QWidget* parent = nullptr);
    FieldLink& link() { return link_; }
    void bind(db::DataSource* source, const QString& fieldName);
    void setItems(const QStringList& captions, const QStringList& values = {});
    int itemIndex() const;
    void setItemIndex(int index);
    const QStringList& values() const { return values_; }
    void commitEdit() override {}
    // Runs after the user picked an item (guarded).
    std::function<void()> onClick;

private:
    void reset();
    void picked(int index);
    FieldLink link_;
    QButtonGroup* group_;
    QStringList captions_;
    QStringList values_;
    bool settingIndex_ = false;
};

// Data-aware date edit: date only, typed as dd/mm/yyyy behind an input mask.
class DBDateEdit : public QLineEdit, public DataControl {
    Q_OBJECT
public:
    DBDateEdit(const QString& name, QWidget* parent = nullptr);
    FieldLink& link() { return link_; }
    void bind(db::DataSource* source, const QString& fieldName);
    void commitEdit() override;
    // Unbound use: the date shown (invalid when empty).
    QDate date() const;
    void setDate(const QDate& date);

private:
    void reset();
    FieldLink link_;
    bool modified_ = false;
    bool settingText_ = false;
};

// Lookup combo box: lists listField of a list source and stands for its keyField; optionally
// bound to a field of a data source that holds the key.
class DBLookupComboBox : public QComboBox, public DataControl {
    Q_OBJECT
public:
    DBLookupComboBox(const QString& name, QWidget* parent = nullptr);
    FieldLink& link() { return link_; }
    void bind(db::DataSource* source, const QString& fieldName);
    void setListSource(db::DataSource* source, const QString& keyField, const QString& listField);
    // Reads the list again from the list source.
    void reloadList();
    QVariant keyValue() const;
    void setKeyValue(const QVariant& key);
    void commitEdit() override {}
    // Runs when the drop-down list closes (guarded).
    std::function<void()> onCloseUp;

    void hidePopup() override;

private:
    void reset();
    FieldLink link_;
    FieldLink listLink_;
    db::DataSource* listSource_ = nullptr;
    QString keyField_;
    QString listField_;
    std::vector<QVariant> keys_;
    bool settingIndex_ = false;
};

// Shows a field's display text.
class DBText : public QLabel {
    Q_OBJECT
public:
    DBText(const QString& name, QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName);

private:
    FieldLink link_;
};

}  // namespace ui
