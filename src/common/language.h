#pragma once

#include <QString>

// The language the windows speak. Chinese is the language the texts are written in; the
// others come from translations/ and take effect at the next start.
enum class LanguageChoice { System, Chinese, English };
enum class UiLanguage { Chinese, English };

LanguageChoice ReadLanguageChoice(const QString& settingsFile);
void WriteLanguageChoice(const QString& settingsFile, LanguageChoice choice);

// The language for a choice on a system whose message language is systemLanguage (a BCP 47
// name such as "zh-CN" or "en-US", or "C" where no locale is set).
UiLanguage LanguageFor(LanguageChoice choice, const QString& systemLanguage);

// The system's message language, as LanguageFor reads it.
QString SystemLanguage();
