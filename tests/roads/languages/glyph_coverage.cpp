/*
 * Turns a language's translation file into a flat list of texts, then tests their characters
 * against the fonts the window would use. The list from textsOfLanguage is what missingGlyphs
 * takes, with the same language code. Neither keeps state between calls.
 */
#include "glyph_coverage.h"

#include "core/l10n/supported_languages.h"
#include "core/theme/app_typography.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <memory>
#include <vector>

namespace korvel::test {
namespace {

// Walks nested objects depth first and drops the keys: {"a": {"one": "x", "other": "y"}} adds "x"
// and "y". Arrays, numbers and nulls are skipped.
void collect(const QJsonObject& object, QStringList& texts) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it->isObject())
            collect(it->toObject(), texts);
        else if (it->isString())
            texts << it->toString();
    }
}

// Marks that draw nothing of their own: spaces, line breaks, the
// direction isolates around inserted values, joiners.
bool drawsNothing(char32_t character) {
    switch (QChar::category(character)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList textsOfLanguage(const QString& translationsFolder, const QString& code) {
    QFile file(QDir(translationsFolder).filePath(code + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    collect(QJsonDocument::fromJson(file.readAll()).object(), texts);
    // Malformed JSON also ends here, as an empty object. The test must precede the menu names,
    // which would make a failed read look filled.
    if (texts.isEmpty())
        return {};
    for (const l10n::LanguageMenuEntry& entry : l10n::languageMenu())
        texts << entry.nativeName;
    return texts;
}

QStringList missingGlyphs(const QString& code, const QStringList& texts) {
    AppTypography typography;
    typography.useLanguage(code);
    const QStringList installed = QFontDatabase::families();
    // The chain as the window's text styles name it; a family that is not
    // installed draws nothing.
    std::vector<std::unique_ptr<QFontMetrics>> chain;
    for (const QString& family : QStringList{AppTypography::fontFamily()} + typography.fallbackFontFamilies()) {
        // Qt silently substitutes another font for an unknown family, whose metrics would then
        // claim glyphs for it.
        if (installed.contains(family, Qt::CaseInsensitive))
            chain.push_back(std::make_unique<QFontMetrics>(QFont(family)));
    }
    QStringList missing;
    QSet<char32_t> seen;
    for (const QString& text : texts) {
        // UCS-4 joins surrogate pairs, so a character beyond U+FFFF is looked up whole.
        for (const char32_t character : text.toUcs4()) {
            if (drawsNothing(character) || seen.contains(character))
                continue;
            // Marked before the lookup, so a missing character is listed once, with the first text
            // holding it.
            seen.insert(character);
            const bool drawn = std::any_of(chain.cbegin(), chain.cend(), [&](const auto& metrics) {
                return metrics->inFontUcs4(character);
            });
            // With no family installed, any_of is false and every visible character is listed.
            // 0x5d0 reads "U+05D0".
            if (!drawn)
                missing << QStringLiteral("U+%1 in \"%2\"")
                               .arg(QString::number(character, 16).toUpper().rightJustified(4, QLatin1Char('0')), text);
        }
    }
    return missing;
}

} // namespace korvel::test
