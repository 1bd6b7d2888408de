#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace korvel::l10n {

// One entry of the language menu: the code and the language's own name.
struct LanguageMenuEntry {
    QString code;
    QString nativeName;
};

// The 15 languages in the order a start language is matched against them.
const QStringList& supportedLanguages();
// The same languages in the order the language menu shows them.
const QList<LanguageMenuEntry>& languageMenu();
inline QString fallbackLanguage() {
    return QStringLiteral("en");
}

// The language's own name from the menu, or the bare code when it is not one of the 15.
QString nativeLanguageName(const QString& code);

// A locale name in canonical form: language lower case, script title case,
// country upper case, parts joined by "_" ("pt-br" gives "pt_BR"); the
// encoding and modifier of a POSIX name ("de_DE.UTF-8@euro") are dropped.
QString canonicalLocaleName(const QString& name);
// The language part of a locale name, with a deprecated code replaced by its
// current one ("in" gives "id", "iw" gives "he").
QString currentLanguageCode(const QString& localeName);
// The first supported language that the candidate's language part matches;
// the fallback language when none does.
QString matchSupportedLanguage(const QString& candidate);
bool isSupportedLanguage(const QString& code);
bool isRightToLeft(const QString& code);

} // namespace korvel::l10n
