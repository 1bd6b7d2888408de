/*
 * Holds the list of supported languages and the language menu, and reduces locale names from
 * outside to one of those languages. A name passes through canonicalLocaleName() for its spelling,
 * currentLanguageCode() for its language part and matchSupportedLanguage() for the supported code.
 * The tables are built once and handed out by reference. A new language has to be entered in both
 * supportedLanguages() and languageMenu().
 */
#include "core/l10n/supported_languages.h"

#include <QHash>
#include <QRegularExpression>

namespace korvel::l10n {

namespace {
// The two-letter language subtags the IANA registry deprecated, with their
// preferred values; either form may reach us from a preference or the system.
const QHash<QString, QString>& deprecatedLanguageCodes() {
    static const QHash<QString, QString> codes{
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return codes;
}
} // namespace

// The codes are plain lower-case language codes, which isSupportedLanguage() compares exactly.
const QStringList& supportedLanguages() {
    static const QStringList languages{
        QStringLiteral("en"), QStringLiteral("vi"), QStringLiteral("es"), QStringLiteral("pt"),
        QStringLiteral("ja"), QStringLiteral("ar"), QStringLiteral("de"), QStringLiteral("fr"),
        QStringLiteral("hi"), QStringLiteral("id"), QStringLiteral("ko"), QStringLiteral("ru"),
        QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("zh"),
    };
    return languages;
}

// The order is the order shown to the user, and LanguageMenuModel uses the position as its row
// number. The codes are the same set as in supportedLanguages().
const QList<LanguageMenuEntry>& languageMenu() {
    static const QList<LanguageMenuEntry> menu{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी")},
        {QStringLiteral("th"), QStringLiteral("ไทย")},
        {QStringLiteral("zh"), QStringLiteral("中文")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
    };
    return menu;
}

// Only an exact code is found; anything else, such as "pt_BR", is returned as it is.
QString nativeLanguageName(const QString& code) {
    for (const LanguageMenuEntry& entry : languageMenu()) {
        if (entry.code == code)
            return entry.nativeName;
    }
    return code;
}

// Brings the spellings of a locale to one form: " zh-hant-tw.UTF-8 " is trimmed, cut at the dot,
// split into three parts and joined as "zh_Hant_TW". An empty name gives an empty result.
QString canonicalLocaleName(const QString& name) {
    QString trimmed = name.trimmed();
    // Without a dot indexOf() gives -1, and left() with a negative length returns the whole
    // string. The next line and currentLanguageCode() rely on the same behaviour.
    trimmed = trimmed.left(trimmed.indexOf(QLatin1Char('.')));
    trimmed = trimmed.left(trimmed.indexOf(QLatin1Char('@')));
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QStringList parts = trimmed.split(separators, Qt::SkipEmptyParts);
    QStringList canonical;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // The first part is the language in lower case. Later parts of four characters are treated
        // as a script and capitalised, and others, such as a region, go to upper case.
        if (i == 0)
            canonical << part.toLower();
        else if (part.size() == 4)
            canonical << part.left(1).toUpper() + part.mid(1).toLower();
        else
            canonical << part.toUpper();
    }
    return canonical.join(QLatin1Char('_'));
}

// Drops script and region, then replaces a deprecated code: "iw-IL" becomes "iw_IL", then "iw",
// then "he". A code that is not in the table is its own default.
QString currentLanguageCode(const QString& localeName) {
    const QString canonical = canonicalLocaleName(localeName);
    const QString language = canonical.left(canonical.indexOf(QLatin1Char('_')));
    return deprecatedLanguageCodes().value(language, language);
}

// Only the language part counts, so "de_AT" gives "de" and "in-ID" gives "id". An empty or
// unsupported name gives the fallback, so the caller cannot tell that nothing matched.
QString matchSupportedLanguage(const QString& candidate) {
    const QString language = currentLanguageCode(candidate);
    for (const QString& supported : supportedLanguages()) {
        // The supported code goes through the same reduction, so both sides are compared in
        // current form.
        if (currentLanguageCode(supported) == language)
            return supported;
    }
    return fallbackLanguage();
}

// Stricter than matchSupportedLanguage(): "pt_BR" is refused here although it would match "pt"
// there.
bool isSupportedLanguage(const QString& code) {
    return supportedLanguages().contains(code);
}

// Arabic is the one supported language written from right to left; a region does not matter, so
// "ar-EG" counts too.
bool isRightToLeft(const QString& code) {
    return currentLanguageCode(code) == QStringLiteral("ar");
}

} // namespace korvel::l10n
