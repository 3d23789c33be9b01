#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace ui {

class Translator;

// Switches every linked translator among the languages (1 Portuguese, 2 Spanish, 3 English).
class LanguageDispatcher {
public:
    explicit LanguageDispatcher(QStringList languages = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                                          QStringLiteral("English")});
    ~LanguageDispatcher();
    LanguageDispatcher(const LanguageDispatcher&) = delete;
    LanguageDispatcher& operator=(const LanguageDispatcher&) = delete;

    const QStringList& languages() const { return languages_; }
    int activeLanguage() const { return active_; }
    // Sets the language of every linked translator; a number out of range is ignored.
    void setActiveLanguage(int language);

    void link(Translator* translator);
    void unlink(Translator* translator);

private:
    QStringList languages_;
    int active_ = 1;
    std::vector<Translator*> translators_;
};

// Texts of one window's components per language. Language 1 holds the designed texts, taken from
// the components when the translator is created; the others come from add(). A component without
// a text for a language keeps its designed one.
class Translator {
public:
    Translator(const QString& name, QWidget* form, LanguageDispatcher* dispatcher);
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    const QString& name() const { return name_; }
    // Caption texts of a component (by object name) in languages 2 and 3.
    void addCaption(const QString& component, const QString& spanish, const QString& english);
    // A named string ("IDS_0") in the three languages.
    void addString(const QString& id, const QString& portuguese, const QString& spanish, const QString& english);
    QString string(const QString& id) const;

    int activeLanguage() const { return active_; }
    void setActiveLanguage(int language);

private:
    friend class LanguageDispatcher;
    struct Texts {
        QString text[3];
    };
    QObject* find(const QString& component) const;
    static QString captionOf(QObject* object);
    static void setCaption(QObject* object, const QString& text);

    QString name_;
    QPointer<QWidget> form_;
    LanguageDispatcher* dispatcher_;
    int active_ = 1;
    QHash<QString, Texts> captions_;
    QHash<QString, Texts> strings_;
};

}  // namespace ui
