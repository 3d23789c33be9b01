#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace ui {

// The toolkit's own texts (grid and report preview captions, their menus and messages) in the
// language chosen from a translation file. The file is an INI file:
//
//   [Languages]
//   0=English
//   1=Portuguese
//   2=Spanish
//
//   [Portuguese]
//   GridNoData=<Nenhum registro>
//   PreviewPrint=&Imprimir
//
// "[Languages]" lists the languages by position, counting from 0; each language has a section of
// text identifiers and texts. An identifier missing from the active language keeps the built-in text.
class Localizer {
public:
    static Localizer& instance();

    // Reads the file; false when it does not exist or cannot be read (nothing changes then).
    bool loadFromFile(const QString& path);
    const QStringList& languages() const { return languages_; }
    // Chooses the language at a position of the file's list; false when there is none there.
    bool setLanguageIndex(int index);
    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    void clear();

    // The text of an identifier in the active language, or the built-in one.
    QString text(const QString& id, const QString& builtIn) const;

private:
    QStringList languages_;
    QHash<QString, QHash<QString, QString>> texts_;  // language -> id -> text
    int index_ = -1;
    bool active_ = false;
};

// Shorthand for Localizer::instance().text().
inline QString toolkitText(const QString& id, const QString& builtIn) {
    return Localizer::instance().text(id, builtIn);
}

}  // namespace ui
