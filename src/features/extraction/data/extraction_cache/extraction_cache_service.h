#pragma once

#include "core/platform/clock.h"
#include "features/extraction/domain/history/cache_entry.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

// The on-disk second level behind the extraction cache: one file per page
// URL holding its cache entry. A file lives a day after it was last written
// or read, and the folder is trimmed to its size cap, least recently used
// first, after every write.
class ExtractionCacheService final {
public:
    static constexpr std::chrono::seconds defaultMaxAge{86'400};
    static constexpr qint64 defaultMaxSizeBytes = 104'857'600;
    static inline const QString entrySuffix = QStringLiteral(".info.json");

    // The one folder of the cache: what the history writes is what the
    // settings count and clear.
    static QString folderIn(const QString& supportFolder);

    ExtractionCacheService(QString cacheDir, std::chrono::seconds maxAge, qint64 maxSizeBytes,
                           std::shared_ptr<const Clock> clock, RuntimeLog log);

    // Never fails; problems are logged.
    QCoro::Task<> put(QString url, VideoInfo videoInfo) const;
    // Never fails; an unreadable file is logged and removed.
    QCoro::Task<std::optional<CacheEntry>> getEntry(QString url) const;
    // The number of files removed; file-system failures reach the caller.
    QCoro::Task<int> pruneExpired() const;
    // The entries' total size and count, from one walk of the folder.
    struct Summary {
        qint64 bytes = 0;
        int entries = 0;
    };
    QCoro::Task<Summary> getSummary() const;
    QCoro::Task<> clear() const;

    static QString formatSize(qint64 bytes);
    // The file name of a URL's entry: the SHA-256 of its cache key.
    static QString entryFileName(const QString& url);

private:
    QString m_cacheDir;
    std::chrono::seconds m_maxAge;
    qint64 m_maxSizeBytes;
    std::shared_ptr<const Clock> m_clock;
    RuntimeLog m_log;
};

} // namespace korvel
