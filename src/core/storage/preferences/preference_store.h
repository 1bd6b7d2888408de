#pragma once

#include "core/storage/preferences/preference_backend.h"

#include <QHash>
#include <memory>

namespace korvel {

// The typed key-value store of the application's preferences. Reads come
// from the in-memory view; a write changes that view at once and answers,
// once the durable copy has been replaced, whether the write was stored.
class PreferenceStore final : public std::enable_shared_from_this<PreferenceStore> {
public:
    explicit PreferenceStore(std::unique_ptr<PreferenceBackend> backend);
    ~PreferenceStore();

    // A store over its backend with the durable entries loaded.
    static QCoro::Task<std::shared_ptr<PreferenceStore>> open(std::unique_ptr<PreferenceBackend> backend);
    // The application's store: "preferences.json" in the support folder.
    static QCoro::Task<std::shared_ptr<PreferenceStore>> openInFolder(const QString& supportFolder);

    // Typed reads: none when absent; a value of another type throws
    // PreferenceTypeException.
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    // Integers read as doubles too.
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    OptionalPreference get(const QString& key) const;
    bool containsKey(const QString& key) const;
    QStringList getKeys() const;

    QCoro::Task<bool> setString(const QString& key, const QString& value);
    QCoro::Task<bool> setBool(const QString& key, bool value);
    QCoro::Task<bool> setInt(const QString& key, qint64 value);
    QCoro::Task<bool> setDouble(const QString& key, double value);
    QCoro::Task<bool> setStringList(const QString& key, const QStringList& value);
    // Writes any value; none removes the key.
    QCoro::Task<bool> set(const QString& key, OptionalPreference value);
    QCoro::Task<bool> remove(const QString& key);

    // Replaces the in-memory view with the durable copy.
    QCoro::Task<> reload();

private:
    void put(const QString& key, OptionalPreference value);
    PreferenceEntries entries() const;
    void replaceAll(const PreferenceEntries& entries);

    std::shared_ptr<PreferenceBackend> m_backend;
    QStringList m_order;
    QHash<QString, PreferenceValue> m_values;
};

} // namespace korvel
