#pragma once

#include "core/platform/clock.h"
#include "core/providers/async_value.h"
#include "features/extraction/domain/extraction/recent_extractions.h"
#include "features/extraction/domain/history/cache_entry.h"
#include "features/extraction/data/extraction_cache/extraction_cache_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace korvel {

// The results of recent extractions, one per page URL: served for an hour,
// at most 100 kept, and the store behind the extraction history.
class ExtractionCache final : public RecentExtractions, public std::enable_shared_from_this<ExtractionCache> {
public:
    static constexpr int kMaxEntries = 100;

    ExtractionCache(std::shared_ptr<ExtractionCacheStore> store, std::shared_ptr<const Clock> clock);

    QCoro::Task<> initialize();
    // The unexpired entry of the URL, its access time refreshed; none before initialisation.
    std::optional<CacheEntry> getEntry(const QString& url);
    QCoro::Task<bool> set(QString url, VideoInfo videoInfo);
    // The unexpired result of the URL, as getEntry finds it.
    std::optional<VideoInfo> fresh(const QString& url) override;
    // Kept through set, in the background.
    void remember(QString url, VideoInfo info) override;
    // Newest stored first, expired entries included.
    QList<CacheEntry> getHistory() const;
    QCoro::Task<bool> rememberClipboardUrl(QString url, VideoInfo placeholder);
    QCoro::Task<bool> rememberClipboardPreview(QString url, VideoInfo preview);
    QCoro::Task<bool> setKeepAfterDownload(QString url);
    QCoro::Task<bool> removeAll(QStringList urls);

private:
    using Entries = std::vector<std::pair<QString, CacheEntry>>;
    using Change = std::function<void(Entries&)>;

    QCoro::Task<> load();
    // A change to one URL's entry: it gets the entries, room made for the
    // URL's key, and that key.
    using EntryChange = std::function<void(Entries&, const QString& key)>;

    // What to change, decided on the entries as the first load left them;
    // none when nothing needs to.
    using ChangeOnceLoaded = std::function<std::optional<Change>()>;

    // Every write waits for the first load, then queues its change behind the
    // writes before it; one that decides on no change is done at once.
    QCoro::Task<bool> changeOnceLoaded(ChangeOnceLoaded decide);
    QCoro::Task<bool> changeEntryOnceLoaded(QString url, EntryChange change);
    QCoro::Task<bool> commitMutation(Change change);
    static QCoro::Task<bool> runAfter(std::shared_ptr<ExtractionCache> self, std::shared_ptr<AsyncValue<bool>> previous,
                                      Change change);
    QCoro::Task<bool> runMutation(Change change);
    // The change applied to the entries and the whole cache written; false
    // when the store refuses the write.
    QCoro::Task<bool> changeAndWrite(Change change);
    void makeRoomFor(Entries& entries, const QString& key) const;
    static CacheEntry* find(Entries& entries, const QString& key);
    static void put(Entries& entries, const QString& key, CacheEntry entry);

    std::shared_ptr<ExtractionCacheStore> m_store;
    std::shared_ptr<const Clock> m_clock;
    Entries m_entries;
    bool m_initialized = false;
    std::shared_ptr<AsyncValue<bool>> m_loading;
    std::shared_ptr<AsyncValue<bool>> m_tail;
};

} // namespace korvel
