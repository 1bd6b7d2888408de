#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace korvel {
class CredentialStore;
}

namespace korvel::browser {

// A browser vault's index: entry key to the time (milliseconds since the
// epoch) it was last written, in the order entries were first written.
class BrowserVaultIndex final {
public:
    static constexpr qsizetype kMaxTextBytes = 32'768;

    // Empty for a missing, oversized or malformed text; lines with a key
    // that `isKey` refuses or a time that is no integer are skipped, and at
    // most `maxEntries` are taken.
    static BrowserVaultIndex parse(const std::optional<QString>& text, int maxEntries,
                                   const std::function<bool(const QString&)>& isKey);

    QString text() const;
    const QList<std::pair<QString, qint64>>& lines() const { return m_lines; }
    qsizetype size() const { return m_lines.size(); }
    bool contains(const QString& key) const;
    // A key already present keeps its place.
    void set(const QString& key, qint64 at);
    bool erase(const QString& key);
    // The entry written longest ago; the first among equal times.
    std::optional<QString> oldest() const;
    // The keys of entries written before `cutoffMs`, in index order.
    QList<QString> writtenBefore(qint64 cutoffMs) const;

private:
    QList<std::pair<QString, qint64>> m_lines;
};

// Deletes the stored entry ("keyPrefix" and its key) of every line written
// before the cutoff, then its line; a storage failure ends it with the error.
QCoro::Task<> dropEntriesWrittenBefore(BrowserVaultIndex& index, std::shared_ptr<CredentialStore> storage,
                                       QString keyPrefix, qint64 cutoffMs);

// A browser vault's entry and its index line, deleted for a vault reset:
// true only once neither is left in the storage; false, with nothing thrown,
// on any storage failure.
struct BrowserVaultResetEntry {
    QString entryKey;
    QString indexKey;
    QString indexLine;
    std::function<BrowserVaultIndex(const std::optional<QString>&)> readIndex;
};
QCoro::Task<bool> deleteEntryForVaultReset(std::shared_ptr<CredentialStore> storage, BrowserVaultResetEntry entry);

} // namespace korvel::browser
