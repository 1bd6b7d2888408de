#include "core/l10n/translation_table.h"

#include "core/utils/json.h"
#include "core/utils/bounded_json.h"

namespace korvel::l10n {

namespace {
// Walks the nested objects below a top-level member. A member whose own name
// holds a dot can never be reached by splitting a key at its dots, so it is
// left out.
void collectNested(const Json& object, const QString& prefix, QHash<QString, QString>& texts,
                   QStringList& ignored) {
    for (const auto& [name, value] : object.items()) {
        const QString member = toQString(name);
        if (member.contains(QLatin1Char('.')))
            continue;
        const QString key = prefix + QLatin1Char('.') + member;
        if (value.is_string())
            texts.insert(key, jsonString(value));
        else if (value.is_object())
            collectNested(value, key, texts, ignored);
        else
            ignored << key;
    }
}
} // namespace

TranslationFileException::TranslationFileException(const QString& message)
    : std::runtime_error(message.toStdString()) {}

TranslationTable TranslationTable::parse(const QByteArray& bytes) {
    Json root;
    try {
        root = parseBoundedJson(bytes);
    } catch (const JsonInputRefused& error) {
        throw TranslationFileException(QStringLiteral("The translation file is not valid JSON: ") +
                                       QString::fromUtf8(error.what()));
    }
    if (!root.is_object())
        throw TranslationFileException(QStringLiteral("The translation file does not hold a JSON object."));

    TranslationTable table;
    for (const auto& [name, value] : root.items()) {
        const QString member = toQString(name);
        if (member.contains(QLatin1Char('.')))
            continue;
        if (value.is_string())
            table.m_texts.insert(member, jsonString(value));
        else if (value.is_object())
            collectNested(value, member, table.m_texts, table.m_ignored);
        else
            table.m_ignored << member;
    }
    // A top-level member named with the whole dotted key is found before any
    // nested path, and hides it even when its own value is not a text.
    for (const auto& [name, value] : root.items()) {
        const QString member = toQString(name);
        if (!member.contains(QLatin1Char('.')))
            continue;
        if (value.is_string()) {
            table.m_texts.insert(member, jsonString(value));
        } else {
            table.m_texts.remove(member);
            table.m_ignored << member;
        }
    }
    return table;
}

const QString* TranslationTable::find(const QString& key) const {
    const auto found = m_texts.constFind(key);
    return found == m_texts.constEnd() ? nullptr : &found.value();
}

} // namespace korvel::l10n
