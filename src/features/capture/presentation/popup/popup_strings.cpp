/*
 * Turns the bundled translation files into a table of popup texts and answers from it for one
 * locale. Single texts, the queue line and the whole set for QML go through the same lookup, so
 * they share its fallbacks and the app name.
 */
#include "features/capture/presentation/popup/popup_strings.h"

#include "core/l10n/supported_languages.h"
#include "core/l10n/translation_files.h"
#include "core/utils/json.h"

#include <QMetaProperty>

namespace korvel {

namespace {

constexpr auto kSection = "capturePopup";

} // namespace

PopupStrings::PopupStrings(QString localeCode, PopupTextTable table, QString appName)
    : m_localeCode(std::move(localeCode))
    , m_table(std::move(table))
    , m_appName(std::move(appName)) {}

PopupTextTable PopupStrings::bundledTable() {
    PopupTextTable table;
    const l10n::TranslationFileReader read = l10n::translationFolderReader(l10n::bundledTranslationsFolder());
    for (const QString& code : l10n::supportedLanguages()) {
        try {
            const QByteArray bytes = read(code);
            const Json file = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
            const auto section = file.find(kSection);
            if (section == file.end() || !section->is_object())
                continue;
            // The entry is made only once the section is found, so a language without one gets no
            // entry.
            QHash<QString, QString>& texts = table[code];
            for (const auto& [key, value] : section->items())
                if (value.is_string())
                    texts.insert(QString::fromStdString(key),
                                 QString::fromStdString(value.get<std::string>()));
        } catch (const std::exception&) {
            // The language falls back to English, key by key.
        }
    }
    return table;
}

// An empty text counts as missing: with "" in the launch language and "Play" in English the result
// is "Play".
QString PopupStrings::lookup(const QString& key) const {
    QString text = m_table.value(m_localeCode).value(key);
    if (text.isEmpty())
        text = m_table.value(QStringLiteral("en")).value(key);
    if (text.isEmpty())
        text = key;
    return text.replace(QStringLiteral("{appName}"), m_appName);
}

// The numbers go in after the lookup: "{position} of {total}" with 2 and 5 gives "2 of 5".
QString PopupStrings::queuePosition(int position, int total) const {
    return lookup(QStringLiteral("queuePosition"))
        .replace(QStringLiteral("{position}"), QString::number(position))
        .replace(QStringLiteral("{total}"), QString::number(total));
}

// Fills each property by its own name, so a new one needs no change here as long as its name
// equals its translation key.
PopupTexts PopupStrings::texts() const {
    PopupTexts texts;
    const QMetaObject& meta = PopupTexts::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        property.writeOnGadget(&texts, lookup(QString::fromLatin1(property.name())));
    }
    return texts;
}

// Compares the whole code without regard to case: "AR" matches, "ar-EG" does not.
bool isRtlLocale(const QString& localeCode) {
    static const QStringList rtl{QStringLiteral("ar"), QStringLiteral("he"), QStringLiteral("fa"),
                                 QStringLiteral("ur")};
    return rtl.contains(localeCode.toLower());
}

} // namespace korvel
