/*
 * Keeps the entries in memory and mirrors them as one JSON text in the store. Reads are answered
 * from memory alone. A write first waits for the shared initial load, then decides on its change
 * and joins a chain in which each mutation starts after the one before it has finished. A mutation
 * changes the memory, writes the whole cache and puts the old entries back if the store fails.
 */
#include "features/extraction/data/extraction_cache/extraction_cache.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/worker.h"
#include "core/utils/url/url_normalizer.h"

#include <QSet>
#include <algorithm>

namespace korvel {

namespace {

// Lookups and changes must all go through this key, so that URLs which normalise alike share one
// entry.
QString keyOf(const QString& url) { return UrlNormalizer::extractionCacheKey(url); }

// One second more than the hour for which results are served. An entry dated back by this much is
// expired from the start: it shows in the history but is not handed out as a result.
const Microseconds kPlaceholderAge = std::chrono::seconds(3601);

} // namespace

ExtractionCache::ExtractionCache(std::shared_ptr<ExtractionCacheStore> store, std::shared_ptr<const Clock> clock)
    : m_store(std::move(store))
    , m_clock(std::move(clock))
{
}

QCoro::Task<> ExtractionCache::initialize()
{
    if (m_initialized)
        co_return;
    auto self = shared_from_this();
    // Callers that arrive during the load find it already running and wait for the same one, so
    // the store is read once.
    if (!m_loading) {
        // Gives the load a value that AsyncValue can hold. The cache comes in as a parameter
        // because a coroutine keeps its parameters in its frame, while captures would be gone with
        // the lambda object.
        auto loading = [](std::shared_ptr<ExtractionCache> cache) -> QCoro::Task<bool> {
            auto loading = cache->load();
            co_await std::move(loading);
            co_return true;
        };
        m_loading = std::make_shared<AsyncValue<bool>>(loading(self));
    }
    auto waiting = m_loading->future();
    co_await std::move(waiting);
}

QCoro::Task<> ExtractionCache::load()
{
    auto self = shared_from_this();
    std::optional<QString> text;
    try {
        auto reading = m_store->read();
        text = co_await std::move(reading);
    } catch (...) {
        // A store that cannot be read counts as an empty one, and the cache still becomes usable.
        text.reset();
    }
    if (text && !text->isEmpty()) {
        // Decoding a hundred full results takes a while: it runs off the main loop.
        auto decode = [bytes = text->toUtf8()]() {
            Entries entries;
            const Json json = parseJsonLenient(bytes);
            if (!json.is_object())
                return entries;
            for (const auto& [key, value] : json.items()) {
                if (!value.is_object())
                    continue;
                try {
                    entries.emplace_back(toQString(key), CacheEntry::fromJson(value));
                } catch (const std::exception&) {
                    // An unreadable or stale entry is dropped; the next write forgets it.
                }
            }
            return entries;
        };
        auto decoding = runOnWorker(std::move(decode));
        Entries decoded = co_await std::move(decoding);
        for (auto& [key, entry] : decoded)
            put(m_entries, key, std::move(entry));
    }
    // Set last, so getEntry finds nothing while the entries are still coming in.
    m_initialized = true;
}

std::optional<CacheEntry> ExtractionCache::getEntry(const QString& url)
{
    if (!m_initialized)
        return std::nullopt;
    CacheEntry* entry = find(m_entries, keyOf(url));
    const Instant now = m_clock->now();
    if (!entry || entry->isExpired(now))
        return std::nullopt;
    *entry = entry->copyWithAccess(now);
    // The new access time lives in memory and reaches the store with a later write. It counts when
    // makeRoomFor looks for the entry to drop.
    return *entry;
}

std::optional<VideoInfo> ExtractionCache::fresh(const QString& url)
{
    const std::optional<CacheEntry> entry = getEntry(url);
    return entry ? std::optional(entry->videoInfo) : std::nullopt;
}

void ExtractionCache::remember(QString url, VideoInfo info)
{
    detach(set(std::move(url), std::move(info)), nullptr);
}

QList<CacheEntry> ExtractionCache::getHistory() const
{
    QList<CacheEntry> history;
    for (const auto& [key, entry] : m_entries)
        history.append(entry);
    // Entries saved at the same instant keep their order in the list.
    std::stable_sort(history.begin(), history.end(),
                     [](const CacheEntry& a, const CacheEntry& b) { return a.savedAt > b.savedAt; });
    return history;
}

QCoro::Task<bool> ExtractionCache::set(QString url, VideoInfo videoInfo)
{
    // The clock is read when the change runs, not when it is queued. The keep mark of an existing
    // entry survives a new result.
    return changeEntryOnceLoaded(std::move(url), [this, videoInfo](Entries& entries, const QString& key) {
        const Instant now = m_clock->now();
        const CacheEntry* old = find(entries, key);
        put(entries, key, CacheEntry{videoInfo, now, now, now, old && old->keepAfterDownload});
    });
}

QCoro::Task<bool> ExtractionCache::rememberClipboardUrl(QString url, VideoInfo placeholder)
{
    // Read before the wait for the load and the queue, so the entry carries the moment of the
    // call.
    const Instant now = m_clock->now();
    return changeEntryOnceLoaded(std::move(url), [placeholder, now](Entries& entries, const QString& key) {
        // A known URL keeps its result and extraction time and just moves to the top of the
        // history.
        if (CacheEntry* old = find(entries, key)) {
            old->lastAccessedAt = now;
            old->savedAt = now;
            return;
        }
        put(entries, key, CacheEntry{placeholder, now - kPlaceholderAge, now, now, false});
    });
}

QCoro::Task<bool> ExtractionCache::rememberClipboardPreview(QString url, VideoInfo preview)
{
    const Instant now = m_clock->now();
    return changeEntryOnceLoaded(std::move(url), [preview, now](Entries& entries, const QString& key) {
        const CacheEntry* old = find(entries, key);
        CacheEntry entry{preview, now - kPlaceholderAge, now, now, old && old->keepAfterDownload};
        // A result that is still fresh outranks the preview and keeps its own extraction time, so
        // it also expires when it would have. An expired one is replaced by the preview.
        if (old && !old->isExpired(now)) {
            entry.videoInfo = old->videoInfo;
            entry.extractedAt = old->extractedAt;
        }
        put(entries, key, std::move(entry));
    });
}

QCoro::Task<bool> ExtractionCache::changeEntryOnceLoaded(QString url, EntryChange change)
{
    return changeOnceLoaded([this, url = std::move(url), change = std::move(change)]() -> std::optional<Change> {
        const QString key = keyOf(url);
        return [this, key, change](Entries& entries) {
            // Room is made before the change runs, because an eviction afterwards would invalidate
            // the entry pointers the change works with.
            makeRoomFor(entries, key);
            change(entries, key);
        };
    });
}

QCoro::Task<bool> ExtractionCache::setKeepAfterDownload(QString url)
{
    return changeOnceLoaded([this, url = std::move(url)]() -> std::optional<Change> {
        const QString key = keyOf(url);
        const CacheEntry* current = find(m_entries, key);
        // An unknown or already marked URL needs no write.
        if (!current || current->keepAfterDownload)
            return std::nullopt;
        CacheEntry marked = *current;
        marked.keepAfterDownload = true;
        return [key, marked](Entries& entries) { put(entries, key, marked); };
    });
}

QCoro::Task<bool> ExtractionCache::removeAll(QStringList urls)
{
    return changeOnceLoaded([urls = std::move(urls)]() -> std::optional<Change> {
        QSet<QString> keys;
        for (const QString& url : urls)
            keys.insert(keyOf(url));
        return [keys](Entries& entries) {
            // URLs that are not cached match nothing, but the write takes place all the same.
            std::erase_if(entries, [&keys](const auto& item) { return keys.contains(item.first); });
        };
    });
}

QCoro::Task<bool> ExtractionCache::changeOnceLoaded(ChangeOnceLoaded decide)
{
    // Holds the cache alive across the awaits, since the callbacks capture a bare this. It
    // requires the cache to be owned by a shared_ptr.
    auto self = shared_from_this();
    auto initializing = initialize();
    co_await std::move(initializing);
    std::optional<Change> change = decide();
    // Nothing to change counts as success.
    if (!change)
        co_return true;
    auto committing = commitMutation(std::move(*change));
    co_return co_await std::move(committing);
}

QCoro::Task<bool> ExtractionCache::commitMutation(Change change)
{
    // Nothing suspends between reading the old tail and setting the new one, so no two mutations
    // wait on the same predecessor. With A writing, B waits for A and C waits for B.
    auto previous = m_tail;
    auto mine = std::make_shared<AsyncValue<bool>>(runAfter(shared_from_this(), previous, std::move(change)));
    m_tail = mine;
    return mine->future();
}

// Static, with the cache passed in by value, so the coroutine frame itself keeps the cache alive
// while the mutation is queued.
QCoro::Task<bool> ExtractionCache::runAfter(std::shared_ptr<ExtractionCache> self,
                                            std::shared_ptr<AsyncValue<bool>> previous, Change change)
{
    if (previous && previous->isLoading()) {
        try {
            auto waiting = previous->future();
            co_await std::move(waiting);
        } catch (...) {
            // A failed mutation never stops the ones behind it.
        }
    }
    auto running = self->runMutation(std::move(change));
    co_return co_await std::move(running);
}

QCoro::Task<bool> ExtractionCache::runMutation(Change change)
{
    auto self = shared_from_this();
    // Mutations run one at a time, so putting this copy back undoes this change and no other
    // mutation's.
    const Entries before = m_entries;
    auto writing = changeAndWrite(std::move(change));
    const Caught<bool> stored = co_await caught(std::move(writing));
    if (stored.isSuccess() && stored.dataOrThrow())
        co_return true;
    // A store that answers false gets an exception made for it, so both kinds of failure are
    // logged the same way.
    const std::exception_ptr failure =
        stored.isFailure() ? stored.exceptionOrNull()
                           : std::make_exception_ptr(std::runtime_error("the store rejected the extraction cache write"));
    m_entries = before;
    appLogger().warning(QStringLiteral("Cache persist failed: ") + errorText(failure));
    appLogger().debug(QStringLiteral("Cache persist failure stack: "), LogError(failure), currentStackTrace());
    co_return false;
}

QCoro::Task<bool> ExtractionCache::changeAndWrite(Change change)
{
    // Applied before the write, so readers see the change while the store is still busy.
    change(m_entries);
    // Starts as an object so that an emptied cache is written as {} and not as null.
    Json json = Json::object();
    for (const auto& [key, entry] : m_entries)
        json[toStdString(key)] = entry.toJson();
    auto writing = m_store->write(toQString(json.dump()));
    co_return co_await std::move(writing);
}

void ExtractionCache::makeRoomFor(Entries& entries, const QString& key) const
{
    // An existing key is replaced in place and needs no room. For a new key in a full cache, the
    // entry unused for longest goes.
    if (int(entries.size()) < kMaxEntries || find(entries, key))
        return;
    const auto oldest = std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.second.lastAccessedAt < b.second.lastAccessedAt;
    });
    entries.erase(oldest);
}

// The pointer holds until the vector grows or loses an element, so use it before the next put of a
// new key or erase.
CacheEntry* ExtractionCache::find(Entries& entries, const QString& key)
{
    const auto it = std::find_if(entries.begin(), entries.end(), [&key](const auto& item) { return item.first == key; });
    return it == entries.end() ? nullptr : &it->second;
}

void ExtractionCache::put(Entries& entries, const QString& key, CacheEntry entry)
{
    if (CacheEntry* existing = find(entries, key))
        *existing = std::move(entry);
    else
        entries.emplace_back(key, std::move(entry));
}

} // namespace korvel
