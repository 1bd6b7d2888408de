/*
 * Turns a two-letter language code into Qt's language value and looks up its name, either for the
 * interface language or in the language itself. Codes and names Qt cannot supply come back as
 * none.
 */
#include "core/platform/locale_name_catalogue.h"

#include <QLocale>

namespace korvel {
namespace {

std::optional<QLocale::Language> languageOf(const QString& code)
{
    const QLocale::Language language = QLocale::codeToLanguage(code, QLocale::ISO639Part1);
    // Qt answers AnyLanguage for a code it does not know, and C is a locale without a language to
    // name.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return std::nullopt;
    return language;
}

} // namespace

std::optional<QString> LocaleNameCatalogue::displayName(const QString& interfaceLocale, const QString& code) const
{
    const auto language = languageOf(code);
    if (!language)
        return std::nullopt;
    // Qt names every language in English; in another interface language only
    // that language's own name is known.
    const QLocale ui(interfaceLocale);
    if (ui.language() == QLocale::English)
        return QLocale::languageToString(*language);
    // With interface "de", the code "de" gives "Deutsch" while "fr" gives none.
    if (ui.language() == *language)
        return ui.nativeLanguageName();
    return std::nullopt;
}

std::optional<QString> LocaleNameCatalogue::nativeName(const QString& code) const
{
    const auto language = languageOf(code);
    if (!language)
        return std::nullopt;
    const QLocale locale(*language);
    // QLocale falls back to another locale when it lacks data for the language, whose name would
    // then be wrong.
    if (locale.language() != *language)
        return std::nullopt;
    const QString name = locale.nativeLanguageName();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

} // namespace korvel
