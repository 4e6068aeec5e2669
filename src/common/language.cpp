/*
 * Stores the user's language choice in an INI file and works out which language the windows use.
 * An explicit choice decides alone; otherwise LanguageFor goes by the name SystemLanguage
 * supplies.
 */
#include "common/language.h"

#include <QLocale>
#include <QSettings>

namespace {

const QString kLanguageKey = QStringLiteral("Options/Language");

const QString& choiceCode(LanguageChoice choice) {
    // Indexed by the enum's value, so the order must match LanguageChoice, and a new choice needs
    // its code here.
    static const QString codes[] = {QStringLiteral("system"), QStringLiteral("zh"), QStringLiteral("en")};
    return codes[int(choice)];
}

}  // namespace

LanguageChoice ReadLanguageChoice(const QString& settingsFile) {
    const QString code = QSettings(settingsFile, QSettings::IniFormat).value(kLanguageKey).toString();
    for (LanguageChoice choice : {LanguageChoice::Chinese, LanguageChoice::English})
        if (code == choiceCode(choice)) return choice;
    // A missing file, a missing key, "system" and an unknown code all end here; the comparison is
    // exact, so "EN" does too.
    return LanguageChoice::System;
}

void WriteLanguageChoice(const QString& settingsFile, LanguageChoice choice) {
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(kLanguageKey, choiceCode(choice));
}

UiLanguage LanguageFor(LanguageChoice choice, const QString& systemLanguage) {
    switch (choice) {
        case LanguageChoice::Chinese: return UiLanguage::Chinese;
        case LanguageChoice::English: return UiLanguage::English;
        case LanguageChoice::System: break;
    }
    // A system without a locale (C, POSIX) says nothing about its user: the program keeps
    // its own language, as it would on a Chinese system.
    const QString name = systemLanguage.trimmed();
    // "zh-TW" gives Chinese, "fr-FR" English. An empty name, as SystemLanguage returns for an
    // empty list, counts as Chinese.
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX") ||
        name.startsWith(QLatin1String("zh"), Qt::CaseInsensitive))
        return UiLanguage::Chinese;
    return UiLanguage::English;
}

QString SystemLanguage() {
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QString() : languages.first();
}
