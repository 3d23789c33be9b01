/*
 * Binds edit boxes, memos, check boxes, radio groups, date edits, lookup lists and labels to a
 * field of a dataset. Each control holds a FieldLink, which registers with the data source and
 * turns its events into two calls: a refresh that shows the field's value, and for text controls
 * an update that writes typed text back. Text controls put the record into edit state when the
 * user types and write on UpdateRecord; check boxes, radio groups and lookup lists write as soon
 * as the user picks. The setting flags mark changes made by the control itself, so that its signal
 * handlers do not take them for user input.
 */
#include "platform/ui/DataControls.h"

#include "platform/ui/Application.h"
#include "platform/ui/ControlKind.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ui {

// ---------------------------------------------------------------- FieldLink

FieldLink::FieldLink(std::function<void()> refresh, std::function<void()> update)
    : refresh_(std::move(refresh)), update_(std::move(update)) {}

FieldLink::~FieldLink() {
    // The source was given a pointer to this link, so the link has to be taken out before it goes.
    if (source_) source_->removeLink(this);
}

void FieldLink::setDataSource(db::DataSource* source) {
    if (source_) source_->removeLink(this);
    source_ = source;
    if (source_) source_->addLink(this);
    if (refresh_) refresh_();
}

void FieldLink::setFieldName(const QString& name) {
    fieldName_ = name;
    // The cache test in field() compares the dataset and its generation, not the name, so a new
    // name has to drop the cached result here.
    foundIn_ = nullptr;
    if (refresh_) refresh_();
}

db::Field* FieldLink::field() const {
    if (!source_ || fieldName_.isEmpty()) return nullptr;
    db::Dataset* d = source_->dataSet();
    if (!d || !d->active()) return nullptr;
    // The search by name runs again when the source has another dataset or the dataset's fields
    // have a new generation. Otherwise the pointer found last is returned, which keeps this cheap
    // enough to call on every refresh and keystroke.
    if (foundIn_ != d || foundGeneration_ != d->fieldsGeneration()) {
        found_ = d->findField(fieldName_);
        foundIn_ = d;
        foundGeneration_ = d->fieldsGeneration();
    }
    return found_;
}

bool FieldLink::editing() const {
    db::Dataset* d = source_ ? source_->dataSet() : nullptr;
    return d && d->editing();
}

bool FieldLink::canModify() const {
    db::Dataset* d = source_ ? source_->dataSet() : nullptr;
    db::Field* f = field();
    // A record already in edit state needs no autoEdit; from any other state both autoEdit and the
    // dataset's consent are required.
    return d && f && !f->readOnly() && (d->editing() || (source_->autoEdit && d->canModify()));
}

bool FieldLink::edit() {
    db::Dataset* d = source_ ? source_->dataSet() : nullptr;
    if (!d || !d->active()) return false;
    // Tested before autoEdit, so that a record the program itself put into edit state accepts
    // typing even where controls may not start an edit.
    if (d->editing()) return true;
    if (!source_->autoEdit || !d->canModify()) return false;
    d->edit();
    return d->editing();
}

void FieldLink::dataEvent(db::DataEvent event, db::Field* field, int) {
    switch (event) {
        case db::DataEvent::UpdateRecord:
            // Writing the field can send a change event back to this link. While updating_ is set
            // that event does not refresh the control, which would replace the text being
            // committed, and a second UpdateRecord does not nest. The scope guard clears the flag
            // even when update_ throws on text that does not convert.
            if (update_ && !updating_) {
                updating_ = true;
                const auto reset = qScopeGuard([this] { updating_ = false; });
                update_();
            }
            return;
        case db::DataEvent::RecordChanged:
            // An event that names a field concerns the controls bound to that field; one without a
            // field refreshes whatever is linked.
            if (field && field != this->field()) return;
            break;
        case db::DataEvent::StateChanged:
            return;  // values change with their own events; edit, post and cancel only switch state
        default:
            break;
    }
    if (refresh_ && !updating_) refresh_();
}

namespace {

// Puts the record into edit state for text the user just typed. Going into edit state
// redisplays the field, so the typed text and cursor are put back afterwards.
bool startEdit(FieldLink& link, QLineEdit* edit) {
    if (link.editing()) return true;
    const QString typed = edit->text();
    const int cursor = edit->cursorPosition();
    // A refusal is thrown inside the guard so that the user sees it like any other error; the
    // caller just gets false and resets the control.
    const bool ok = Application::instance().guard([&] {
        if (!link.edit()) throw db::DatabaseError(QStringLiteral("The field cannot be modified"));
    });
    if (!ok) return false;
    // Putting back the text the user has already typed is no new change for listeners of
    // textChanged.
    const QSignalBlocker block(edit);
    edit->setText(typed);
    edit->setCursorPosition(cursor);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(const QString& name, QWidget* parent)
    : QLineEdit(parent), link_([this] { reset(); }, [this] { commitEdit(); }) {
    setObjectName(name);
    setControlKind(this, ControlKind::DataEdit);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (settingText_) return;
        if (!startEdit(link_, this)) {
            reset();
            return;
        }
        // Set after startEdit(), because the refresh that comes with going into edit state ends in
        // reset(), which clears the flag.
        modified_ = true;
    });
}

void DBEdit::bind(db::DataSource* source, const QString& fieldName) {
    // The name goes first, so that the refresh made by setDataSource() already looks for the right
    // field.
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

// What a field bound to a number can hold, as typed: digits, a sign and (for a number with decimals)
// one separator. A period typed where the user's separator is the comma is kept, so that leaving
// the field refuses it rather than reading "2.5" as 25.
void DBEdit::takeOnlyWhatTheFieldHolds(const db::Field* f) {
    const db::FieldType type = f ? f->dataType() : db::FieldType::Unknown;
    // reset() comes here on every refresh, so the validator is rebuilt just when the type differs
    // from the last one.
    if (type == validatedType_) return;
    validatedType_ = type;
    QString pattern;
    if (type == db::FieldType::Integer)
        pattern = QStringLiteral("[+-]?\\d*");
    else if (type == db::FieldType::Float)
        pattern = QStringLiteral("[+-]?\\d*([.,]\\d*)?");
    // QLineEdit does not delete a validator it is given, so without this the old ones would pile
    // up as children of the box.
    delete validator();
    setValidator(pattern.isEmpty() ? nullptr
                                   : new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

void DBEdit::reset() {
    db::Field* f = link_.field();
    takeOnlyWhatTheFieldHolds(f);
    settingText_ = true;
    // The focus widget compared directly: hasFocus() first looks for the window's graphics-view proxy.
    const bool focused = QApplication::focusWidget() == this;
    // The same text again is left alone: setting it costs a relayout and loses the cursor.
    const QString shown = f ? (focused ? f->asString() : f->displayText()) : QString();
    // The limit has to be in place before the text: with 10 left over from another field, a value
    // of 30 characters would be cut to 10.
    if (f && f->dataType() == db::FieldType::String && f->size() > 0 && maxLength() != f->size())
        setMaxLength(f->size());
    if (text() != shown) setText(shown);
    settingText_ = false;
    modified_ = false;
}

void DBEdit::commitEdit() {
    // Text the user did not touch is not written. Outside the focus it is display text, which need
    // not convert back to the same value.
    if (!modified_) return;
    db::Field* f = link_.field();
    // With no field, or with the record out of edit state, there is nothing to write to, so the
    // typed text loses its mark and the next refresh replaces it.
    if (!f || !link_.editing()) {
        modified_ = false;
        return;
    }
    try {
        f->setAsString(text());
    } catch (const db::ConversionError&) {
        // The text stays for correction; the message names the field as the window labels it.
        QString caption = f->displayLabel();
        // A label whose buddy is this box supplies the name, without its shortcut mark: "&Price"
        // is reported as "Price". Without such a label the field's display label is used.
        for (const QLabel* label : window()->findChildren<QLabel*>())
            if (label->buddy() == this) caption = label->text().remove(QLatin1Char('&')).trimmed();
        // modified_ is still true when this leaves, so losing the focus does not reset the box and
        // the next UpdateRecord tries the text again.
        throw db::ConversionError(db::notAValidValue(text(), caption));
    }
    modified_ = false;
}

void DBEdit::focusInEvent(QFocusEvent* event) {
    if (!modified_) reset();  // edit text without display format
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Once the focus is on another widget, reset() picks the formatted display text. Typed text
    // stays as it is until UpdateRecord commits it.
    if (!modified_) reset();
}

// ---------------------------------------------------------------- DBMemo

DBMemo::DBMemo(const QString& name, QWidget* parent)
    : QPlainTextEdit(parent), link_([this] { reset(); }, [this] { commitEdit(); }) {
    setObjectName(name);
    setControlKind(this, ControlKind::OtherEdit);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit emits textChanged for setPlainText() as well as for typing, so this flag
        // alone tells the two apart.
        if (settingText_) return;
        // A maxLength_ other than 0 wins; at 0 the size of a string field applies, and if that is
        // 0 too the length is not limited.
        int limit = maxLength_;
        if (limit == 0 && link_.field() && link_.field()->dataType() == db::FieldType::String)
            limit = link_.field()->size();
        if (limit > 0 && toPlainText().size() > limit) {
            settingText_ = true;
            const int at = textCursor().position();
            setPlainText(toPlainText().left(limit));
            QTextCursor c = textCursor();
            // setPlainText() sends the cursor to the start. It goes back to where it was, or to
            // the end of the cut text: from 12 with a limit of 10 it lands on 10.
            c.setPosition(std::min(at, limit));
            setTextCursor(c);
            settingText_ = false;
        }
        if (!link_.editing()) {
            // The refresh that comes with edit state would put the old value back over the
            // keystroke. This does for a memo what startEdit() does for a QLineEdit.
            const QString typed = toPlainText();
            const int at = textCursor().position();
            if (!Application::instance().guard([this] {
                    if (!link_.edit())
                        throw db::DatabaseError(QStringLiteral("The field cannot be modified"));
                })) {
                reset();
                return;
            }
            settingText_ = true;
            setPlainText(typed);
            QTextCursor c = textCursor();
            c.setPosition(at);
            setTextCursor(c);
            settingText_ = false;
        }
        modified_ = true;
    });
}

void DBMemo::bind(db::DataSource* source, const QString& fieldName) {
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

void DBMemo::reset() {
    db::Field* f = link_.field();
    settingText_ = true;
    const QString value = f ? f->asString() : QString();
    // Setting equal text again would drop the undo history and move the cursor.
    if (toPlainText() != value) setPlainText(value);
    settingText_ = false;
    modified_ = false;
}

void DBMemo::commitEdit() {
    if (!modified_) return;
    db::Field* f = link_.field();
    if (f && link_.editing()) f->setAsString(toPlainText());
    modified_ = false;
}

// ---------------------------------------------------------------- DBCheckBox

DBCheckBox::DBCheckBox(const QString& name, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), link_([this] { reset(); }, {}) {
    setObjectName(name);
    setControlKind(this, ControlKind::DataCheckBox);
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (settingState_) return;
        // The choice is written at once, which is why the link has no update callback. edit() may
        // refresh the box to its old state on the way, but the argument still holds what the user
        // chose. If the edit is refused or the write fails, reset() shows the field's value again.
        if (!Application::instance().guard([&] {
                if (!link_.edit()) throw db::DatabaseError(QStringLiteral("The field cannot be modified"));
                if (db::Field* f = link_.field()) f->setAsString(on ? valueChecked : valueUnchecked);
            }))
            reset();
    });
}

void DBCheckBox::bind(db::DataSource* source, const QString& fieldName) {
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

void DBCheckBox::reset() {
    db::Field* f = link_.field();
    settingState_ = true;
    // No field, a null or a value other than valueChecked all leave the box unticked. Case is
    // ignored, so "y" ticks a box whose valueChecked is "Y".
    setChecked(f && !f->isNull() && f->asString().compare(valueChecked, Qt::CaseInsensitive) == 0);
    settingState_ = false;
}

// ---------------------------------------------------------------- DBRadioGroup

DBRadioGroup::DBRadioGroup(const QString& name, const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), link_([this] { reset(); }, {}), group_(new QButtonGroup(this)) {
    setObjectName(name);
    setControlKind(this, ControlKind::GridRadioGroup);
    new QVBoxLayout(this);
    // idClicked reports clicks, not setChecked(), and hands over the id, which setItems() makes
    // the item's index.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { picked(id); });
}

void DBRadioGroup::bind(db::DataSource* source, const QString& fieldName) {
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

void DBRadioGroup::setItems(const QStringList& captions, const QStringList& values) {
    // buttons() returns a list of its own, so removing buttons from the group while walking it
    // does no harm.
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    captions_ = captions;
    values_ = values;
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], this);
        b->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
        group_->addButton(b, i);
        layout()->addWidget(b);
    }
    // The new buttons start unchecked; a bound group now checks the one that matches its field.
    reset();
}

int DBRadioGroup::itemIndex() const {
    return group_->checkedId();
}

void DBRadioGroup::setItemIndex(int index) {
    settingIndex_ = true;
    if (QAbstractButton* b = group_->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for a moment. A field value outside the list arrives here as index -1 and leaves
        // no button checked.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
    settingIndex_ = false;
}

void DBRadioGroup::picked(int index) {
    if (settingIndex_) return;
    const bool ok = Application::instance().guard([&] {
        // An unbound group skips the field and just calls onClick. In a bound one onClick runs
        // after the write, so it finds the new value in the field; an exception from it also leads
        // to the reset() below.
        if (db::Field* f = link_.field()) {
            if (!link_.edit()) throw db::DatabaseError(QStringLiteral("The field cannot be modified"));
            // Captions serve as values when no values are given: for captions Yes, No the second
            // button stores "No", and with values Y, N it stores "N".
            f->setAsString(index < values_.size() ? values_[index] : captions_.value(index));
        }
        if (onClick) onClick();
    });
    if (!ok) reset();
}

void DBRadioGroup::reset() {
    db::Field* f = link_.field();
    if (!f) return;  // unbound groups keep their own choice
    const QString v = f->asString();
    const QStringList& keys = values_.isEmpty() ? captions_ : values_;
    // The match is exact, case included; indexOf() gives -1 for an unknown value, which clears the
    // choice.
    setItemIndex(int(keys.indexOf(v)));
}

// ---------------------------------------------------------------- DBDateEdit

DBDateEdit::DBDateEdit(const QString& name, QWidget* parent)
    : QLineEdit(parent), link_([this] { reset(); }, [this] { commitEdit(); }) {
    setObjectName(name);
    setControlKind(this, ControlKind::DateEdit);
    // The slashes belong to the mask and stay in text() even when nothing is typed. That is why
    // date() and commitEdit() strip them before testing for an empty box.
    setInputMask(QStringLiteral("99/99/9999;_"));
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (settingText_) return;
        // Without a field the box is a plain date entry and needs no edit state.
        if (link_.field() && !startEdit(link_, this)) {
            reset();
            return;
        }
        modified_ = true;
    });
}

void DBDateEdit::bind(db::DataSource* source, const QString& fieldName) {
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

void DBDateEdit::reset() {
    db::Field* f = link_.field();
    // A box that has a source but currently no field, as when its dataset is closed, goes on and
    // is emptied.
    if (!f && !link_.dataSource()) return;  // unbound: keeps its own date
    settingText_ = true;
    setDate(f && !f->isNull() ? f->asDateTime().date() : QDate());
    settingText_ = false;
    modified_ = false;
}

QDate DBDateEdit::date() const {
    QString digits = text();
    if (digits.remove(QLatin1Char('/')).trimmed().isEmpty()) return QDate();
    return db::textToDateTime(text()).date();
}

void DBDateEdit::setDate(const QDate& date) {
    // reset() calls this with the flag already set, so the earlier value is put back rather than
    // false.
    const bool was = settingText_;
    settingText_ = true;
    const QString shown = date.isValid() ? db::dayMonthYearText(date) : QString();
    if (text() != shown) setText(shown);
    settingText_ = was;
}

void DBDateEdit::commitEdit() {
    if (!modified_) return;
    db::Field* f = link_.field();
    if (!f || !link_.editing()) {
        modified_ = false;
        return;
    }
    QString digits = text();
    if (digits.remove(QLatin1Char('/')).trimmed().isEmpty()) {
        // An emptied box stores null. Text that gives no valid date throws before modified_ is
        // cleared, so it stays in the box for correction.
        f->clear();
    } else {
        const QDate d = date();
        if (!d.isValid()) throw db::ConversionError(QStringLiteral("'%1' is not a valid date").arg(text()));
        f->setAsDateTime(db::makeDateTime(d));
    }
    modified_ = false;
}

// ---------------------------------------------------------------- DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(const QString& name, QWidget* parent)
    : QComboBox(parent), link_([this] { reset(); }, {}), listLink_([this] { reloadList(); }, {}) {
    setObjectName(name);
    setControlKind(this, ControlKind::LookupComboBox);
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (settingIndex_) return;
        // As in the check box, the write is immediate and the index argument survives a refresh
        // caused by edit(). An index without a key stores null.
        const bool ok = Application::instance().guard([&] {
            if (db::Field* f = link_.field()) {
                if (!link_.edit()) throw db::DatabaseError(QStringLiteral("The field cannot be modified"));
                f->setValue(index >= 0 && size_t(index) < keys_.size() ? keys_[size_t(index)] : QVariant());
            }
        });
        if (!ok) reset();
    });
}

void DBLookupComboBox::bind(db::DataSource* source, const QString& fieldName) {
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

void DBLookupComboBox::setListSource(db::DataSource* source, const QString& keyField,
                                     const QString& listField) {
    listSource_ = source;
    keyField_ = keyField;
    listField_ = listField;
    // This calls reloadList() at once, so the source and both names must be stored before it.
    // listLink_ has no field name and serves for its events alone; a RecordChanged that names a
    // single field therefore does not reload the list.
    listLink_.setDataSource(source);
}

void DBLookupComboBox::reloadList() {
    db::Dataset* list = listSource_ ? listSource_->dataSet() : nullptr;
    // A list closed under the control (its connection closed, or another one attached) leaves the
    // entries read last and the one chosen: a window goes on working until the list is read again.
    if (list && !list->active() && count() > 0) return;
    // Read before the entries go, because keyValue() looks it up in keys_. An unbound box has no
    // field to restore its choice from, so this key is selected again at the end, if the new list
    // still has it.
    const QVariant key = keyValue();
    settingIndex_ = true;
    clear();
    keys_.clear();
    db::Dataset* d = listSource_ ? listSource_->dataSet() : nullptr;
    if (d && d->active()) {
        db::Field* k = d->findField(keyField_);
        db::Field* l = d->findField(listField_);
        if (k && l) {
            const int n = d->recordCount();
            for (int row = 0; row < n; ++row) {
                // Keys and entries are added in pairs, so that position i in keys_ belongs to
                // entry i of the box; keyValue() and the activated handler rely on it.
                keys_.push_back(d->rowValue(row, k->index()));
                addItem(db::variantToString(d->rowValue(row, l->index())));
            }
        }
    }
    settingIndex_ = false;
    if (link_.field())
        reset();
    else
        setKeyValue(key);
}

QVariant DBLookupComboBox::keyValue() const {
    const int i = currentIndex();
    return i >= 0 && size_t(i) < keys_.size() ? keys_[size_t(i)] : QVariant();
}

void DBLookupComboBox::setKeyValue(const QVariant& key) {
    int found = -1;
    // A null key selects nothing, even if the list has an entry with a null key.
    if (!db::isNull(key)) {
        for (size_t i = 0; i < keys_.size() && found < 0; ++i) {
            const QVariant& k = keys_[i];
            try {
                // Text is compared first, then numbers, so that a key stored as "07" still matches
                // 7. Where one side is no number the conversion throws, which counts as no match,
                // and the search goes on with the next key. The first match wins.
                if (db::variantToString(k) == db::variantToString(key) ||
                    (!db::isNull(k) && db::variantToFloat(k) == db::variantToFloat(key)))
                    found = int(i);
            } catch (const db::ConversionError&) {
            }
        }
    }
    settingIndex_ = true;
    setCurrentIndex(found);
    settingIndex_ = false;
}

void DBLookupComboBox::reset() {
    // Without a field the current choice stays, which lets an unbound box be driven through
    // setKeyValue().
    if (db::Field* f = link_.field()) setKeyValue(f->value());
}

void DBLookupComboBox::hidePopup() {
    // Hiding the box (its window closes or goes) hides a list that may not be open: no close-up then.
    const bool open = view()->isVisible();
    QComboBox::hidePopup();
    if (open && onCloseUp && !Form::destroying(this)) Application::instance().guard(onCloseUp);
}

// ---------------------------------------------------------------- DBText

DBText::DBText(const QString& name, QWidget* parent)
    : QLabel(parent),
      link_(
          [this] {
              db::Field* f = link_.field();
              // A label writes nothing back, so its link has no update callback. Without a field
              // it is emptied rather than left with the last value.
              setText(f ? f->displayText() : QString());
          },
          {}) {
    setObjectName(name);
    setControlKind(this, ControlKind::Label);
}

void DBText::bind(db::DataSource* source, const QString& fieldName) {
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

}  // namespace ui
