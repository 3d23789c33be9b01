/*
 * Holds one table of translated texts for the whole process and falls back to the caller's
 * built-in text. A translation shows only when a file is loaded, a language is chosen and the
 * localizer is active. Loading resets the choice, so setLanguageIndex() has to follow each
 * successful load.
 */
#include "platform/ui/Localizer.h"

#include <QFile>
#include <QSettings>

#include <algorithm>

namespace ui {

Localizer& Localizer::instance() {
    static Localizer localizer;
    return localizer;
}

bool Localizer::loadFromFile(const QString& path) {
    if (!QFile::exists(path)) return false;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return false;
    QStringList languages;
    QHash<QString, QHash<QString, QString>> texts;
    ini.beginGroup(QStringLiteral("Languages"));
    QStringList positions = ini.childKeys();
    // Sorted as numbers, since as strings 10 would come before 2.
    std::sort(positions.begin(), positions.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (const QString& key : positions) {
        bool ok = false;
        key.toInt(&ok);
        // Gaps close up: keys 0, 1 and 5 become indexes 0, 1 and 2. Keys that are not numbers are
        // skipped.
        if (ok) languages << ini.value(key).toString();
    }
    ini.endGroup();
    for (const QString& language : languages) {
        ini.beginGroup(language);
        for (const QString& id : ini.childKeys()) texts[language][id] = ini.value(id).toString();
        ini.endGroup();
    }
    languages_ = languages;
    texts_ = texts;
    index_ = -1;
    return true;
}

bool Localizer::setLanguageIndex(int index) {
    if (index < 0 || index >= languages_.size()) return false;
    index_ = index;
    return true;
}

void Localizer::clear() {
    languages_.clear();
    texts_.clear();
    index_ = -1;
    active_ = false;
}

QString Localizer::text(const QString& id, const QString& builtIn) const {
    if (!active_ || index_ < 0) return builtIn;
    const auto language = texts_.constFind(languages_.at(index_));
    // A listed language whose section is absent or empty has no entry in texts_.
    if (language == texts_.constEnd()) return builtIn;
    return language->value(id, builtIn);
}

}  // namespace ui
