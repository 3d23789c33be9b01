/*
 * Keeps the captions and named strings of windows in three languages and switches them while the
 * program runs. A translator registers itself with the dispatcher it is given, and the dispatcher
 * passes a language change on to the translators in its list. Each translator then looks its
 * components up by object name below its form and writes the stored caption into them. The two
 * sides hold plain pointers to each other, so each destructor detaches itself from the other side.
 */
#include "platform/ui/Translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace ui {

LanguageDispatcher::LanguageDispatcher(QStringList languages) : languages_(std::move(languages)) {}

LanguageDispatcher::~LanguageDispatcher() {
    // A translator that outlives the dispatcher must not call unlink() on it from its own
    // destructor.
    for (Translator* t : translators_) t->dispatcher_ = nullptr;
}

void LanguageDispatcher::setActiveLanguage(int language) {
    if (language < 1 || language > languages_.size()) return;
    active_ = language;
    // Walks a copy, so a translator linked or unlinked while captions change cannot invalidate the
    // loop.
    const std::vector<Translator*> list = translators_;
    for (Translator* t : list) t->setActiveLanguage(language);
}

void LanguageDispatcher::link(Translator* translator) {
    if (std::find(translators_.begin(), translators_.end(), translator) == translators_.end())
        translators_.push_back(translator);
}

void LanguageDispatcher::unlink(Translator* translator) {
    translators_.erase(std::remove(translators_.begin(), translators_.end(), translator), translators_.end());
}

Translator::Translator(const QString& name, QWidget* form, LanguageDispatcher* dispatcher)
    : name_(name), form_(form), dispatcher_(dispatcher) {
    if (dispatcher_) dispatcher_->link(this);
}

Translator::~Translator() {
    if (dispatcher_) dispatcher_->unlink(this);
}

QObject* Translator::find(const QString& component) const {
    if (!form_) return nullptr;
    if (form_->objectName() == component) return form_;
    return form_->findChild<QObject*>(component);
}

QString Translator::captionOf(QObject* object) {
    // Buttons, labels and group boxes are widgets too, so the plain QWidget test comes last;
    // earlier, it would read their window title instead of their text. setCaption() keeps the same
    // order.
    if (auto* b = qobject_cast<QAbstractButton*>(object)) return b->text();
    if (auto* a = qobject_cast<QAction*>(object)) return a->text();
    if (auto* l = qobject_cast<QLabel*>(object)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(object)) return g->title();
    if (auto* w = qobject_cast<QWidget*>(object)) return w->windowTitle();
    return QString();
}

void Translator::setCaption(QObject* object, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(object))
        b->setText(text);
    else if (auto* a = qobject_cast<QAction*>(object))
        a->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(object))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(object))
        g->setTitle(text);
    else if (auto* w = qobject_cast<QWidget*>(object))
        w->setWindowTitle(text);
}

void Translator::addCaption(const QString& component, const QString& spanish, const QString& english) {
    Texts t;
    QObject* o = find(component);
    // What the component shows at this moment is stored as its language 1 text.
    t.text[0] = o ? captionOf(o) : QString();
    t.text[1] = spanish;
    t.text[2] = english;
    captions_[component] = t;
    if (active_ != 1 && o && !t.text[active_ - 1].isEmpty()) setCaption(o, t.text[active_ - 1]);
}

void Translator::addString(const QString& id, const QString& portuguese, const QString& spanish,
                           const QString& english) {
    strings_[id] = Texts{{portuguese, spanish, english}};
}

QString Translator::string(const QString& id) const {
    const auto it = strings_.find(id);
    if (it == strings_.end()) return QString();
    const QString& s = it->text[active_ - 1];
    // An empty Spanish or English text falls back to Portuguese; an unknown id has already
    // returned a null string.
    return s.isEmpty() && active_ != 1 ? it->text[0] : s;
}

void Translator::setActiveLanguage(int language) {
    // Texts has three slots, so language - 1 must stay within 0 to 2.
    if (language < 1 || language > 3) return;
    active_ = language;
    for (auto it = captions_.begin(); it != captions_.end(); ++it) {
        QObject* o = find(it.key());
        if (!o) continue;
        const QString& text = it->text[language - 1];
        setCaption(o, text.isEmpty() ? it->text[0] : text);
    }
}

}  // namespace ui
