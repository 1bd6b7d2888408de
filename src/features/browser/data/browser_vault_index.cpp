#include "features/browser/data/browser_vault_index.h"

#include "core/services/secret_storage/credential_store.h"
#include "core/utils/json.h"

#include <algorithm>

namespace korvel::browser {

BrowserVaultIndex BrowserVaultIndex::parse(const std::optional<QString>& text, int maxEntries,
                                           const std::function<bool(const QString&)>& isKey) {
    BrowserVaultIndex index;
    if (!text || text->toUtf8().size() > kMaxTextBytes)
        return index;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_object())
        return index;
    for (const auto& [rawKey, value] : json.items()) {
        if (index.m_lines.size() >= maxEntries)
            break;
        const QString key = toQString(rawKey);
        if (isKey(key) && value.is_number_integer())
            index.m_lines.append({key, value.get<qint64>()});
    }
    return index;
}

QString BrowserVaultIndex::text() const {
    Json json = Json::object();
    for (const auto& [key, at] : m_lines)
        json[toStdString(key)] = at;
    return toQString(json.dump());
}

bool BrowserVaultIndex::contains(const QString& key) const {
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [&key](const auto& line) { return line.first == key; });
}

void BrowserVaultIndex::set(const QString& key, qint64 at) {
    for (auto& line : m_lines) {
        if (line.first == key) {
            line.second = at;
            return;
        }
    }
    m_lines.append({key, at});
}

bool BrowserVaultIndex::erase(const QString& key) {
    return m_lines.removeIf([&key](const auto& line) { return line.first == key; }) > 0;
}

std::optional<QString> BrowserVaultIndex::oldest() const {
    const auto it = std::min_element(m_lines.cbegin(), m_lines.cend(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
    if (it == m_lines.cend())
        return std::nullopt;
    return it->first;
}

QList<QString> BrowserVaultIndex::writtenBefore(qint64 cutoffMs) const {
    QList<QString> keys;
    for (const auto& [key, at] : m_lines) {
        if (at < cutoffMs)
            keys << key;
    }
    return keys;
}

QCoro::Task<> dropEntriesWrittenBefore(BrowserVaultIndex& index, std::shared_ptr<CredentialStore> storage,
                                       QString keyPrefix, qint64 cutoffMs) {
    for (const QString& key : index.writtenBefore(cutoffMs)) {
        co_await storage->remove(keyPrefix + key);
        index.erase(key);
    }
}

QCoro::Task<bool> deleteEntryForVaultReset(std::shared_ptr<CredentialStore> storage, BrowserVaultResetEntry entry) {
    try {
        co_await storage->remove(entry.entryKey);
        auto entryReading = storage->read(entry.entryKey);
        if (co_await std::move(entryReading))
            co_return false;
        auto reading = storage->read(entry.indexKey);
        BrowserVaultIndex index = entry.readIndex(co_await std::move(reading));
        if (index.erase(entry.indexLine))
            co_await storage->writeVerified(entry.indexKey, index.text());
        auto checking = storage->read(entry.indexKey);
        co_return !entry.readIndex(co_await std::move(checking)).contains(entry.indexLine);
    } catch (...) {
    }
    co_return false;
}

} // namespace korvel::browser
