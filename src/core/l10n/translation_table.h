#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <stdexcept>

namespace korvel::l10n {

// A translation file that could not be read or is not a JSON object.
class TranslationFileException final : public std::runtime_error {
public:
    explicit TranslationFileException(const QString& message);
    QString message() const { return QString::fromStdString(what()); }
};

// The texts of one language, keyed the way they are looked up: a top-level
// member by its exact name first, then a path of nested objects split at the
// dots. Only string values are texts; anything else reads as missing.
class TranslationTable final {
public:
    TranslationTable() = default;
    // Throws TranslationFileException when the bytes are not a JSON object.
    static TranslationTable parse(const QByteArray& bytes);

    const QString* find(const QString& key) const;
    bool contains(const QString& key) const { return m_texts.contains(key); }
    qsizetype size() const { return m_texts.size(); }
    // Members whose value was neither a text nor an object, by their key.
    const QStringList& ignoredKeys() const { return m_ignored; }

private:
    QHash<QString, QString> m_texts;
    QStringList m_ignored;
};

} // namespace korvel::l10n
