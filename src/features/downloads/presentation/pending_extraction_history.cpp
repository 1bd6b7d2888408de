/*
 * Works out which clipboard entries of the extraction history still wait for download. URLs are
 * compared in normalised form through an immutable shared index, which is built from the download
 * rows on a worker and published on completion. A second notifier watches which clipboard URLs
 * have been accepted elsewhere. The final notifier joins history, index and accepted URLs, and
 * publishes only while the index is ready. A separate notifier holds the stored choice to keep
 * entries after their download.
 */
#include "features/downloads/presentation/pending_extraction_history.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/serial_worker.h"
#include "core/utils/required_port.h"
#include "core/utils/url/url_normalizer.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/extraction/domain/history/extraction_history_entries.h"

#include <QPointer>
#include <QPromise>

namespace korvel {

namespace {

// Adds the normal form of a link; one that normalises to nothing, such as a row without a source
// URL may have, adds no key.
void addKey(const QString& url, QSet<QString>& keys) {
    const QString key = UrlNormalizer::normalize(url);
    // A link already in its normal form keeps the row's own text: the index
    // of a long history then costs no second copy of each link.
    if (!key.isEmpty())
        keys.insert(key == url ? url : key);
}

} // namespace

DownloadUrlIdentityIndex DownloadUrlIdentityIndex::fromUrls(const QStringList& urls) {
    DownloadUrlIdentityIndex index;
    QSet<QString> keys;
    for (const QString& url : urls)
        addKey(url, keys);
    index.m_urls = std::make_shared<const QSet<QString>>(std::move(keys));
    return index;
}

DownloadUrlIdentityIndex DownloadUrlIdentityIndex::fromDownloads(const DownloadRecords& downloads) {
    DownloadUrlIdentityIndex index;
    QSet<QString> keys;
    keys.reserve(downloads.size());
    for (const DownloadEntity& row : downloads) {
        addKey(row.url, keys);
        addKey(row.sourceUrl, keys);
    }
    index.m_urls = std::make_shared<const QSet<QString>>(std::move(keys));
    return index;
}

DownloadUrlIdentityIndex DownloadUrlIdentityIndex::rebuilt(const DownloadUrlIdentityIndex& previous,
                                                           const DownloadRecords& downloads) {
    DownloadUrlIdentityIndex next = fromDownloads(downloads);
    // The sets are compared by content here, on the builder's thread. Returning the previous index
    // keeps its pointer, so the pointer comparison in operator== finds the state unchanged. A
    // default index has no set and is always replaced, even when there are no downloads.
    if (previous.m_urls && *previous.m_urls == *next.m_urls)
        return previous;
    return next;
}

// A default index contains nothing, and neither does any index for a link that normalises to
// nothing.
bool DownloadUrlIdentityIndex::contains(const QString& url) const {
    if (!m_urls)
        return false;
    const QString key = UrlNormalizer::normalize(url);
    return !key.isEmpty() && m_urls->contains(key);
}

QList<CacheEntry> pendingExtractionHistoryEntries(const QList<CacheEntry>& entries,
                                                  const DownloadUrlIdentityIndex& downloads,
                                                  const DownloadUrlIdentityIndex& accepted) {
    QList<CacheEntry> pending;
    for (const CacheEntry& entry : clipboardExtractionHistoryEntries(entries)) {
        const QString& url = entry.videoInfo.url;
        // The keep flag is tested first, so a kept entry stays whatever the two indexes hold.
        // Other entries must be absent from both.
        if (entry.keepAfterDownload || (!downloads.contains(url) && !accepted.contains(url)))
            pending.append(entry);
    }
    return pending;
}

DownloadUrlIdentityIndexNotifier::DownloadUrlIdentityIndexNotifier(
    std::shared_ptr<DownloadsNotifier> downloads, std::shared_ptr<SerialWorker> builder, QObject* parent)
    : StateNotifier<DownloadUrlIdentityIndex>({}, parent)
    , m_downloads(std::move(downloads))
    , m_builder(std::move(builder)) {
    connect(m_downloads.get(), &DownloadsNotifier::stateChanged, this,
            &DownloadUrlIdentityIndexNotifier::recompute);
    connect(m_downloads.get(), &DownloadsNotifier::storedListReadFinished, this,
            &DownloadUrlIdentityIndexNotifier::recompute);
    connect(&m_build, &QFutureWatcherBase::finished, this, &DownloadUrlIdentityIndexNotifier::built);
    // The stored list may have been read before the signals were connected, so the first build
    // cannot rely on them alone.
    recompute();
}

void DownloadUrlIdentityIndexNotifier::recompute() {
    // Before the stored list is read, the rows say nothing about known downloads; an index of them
    // would make old downloads look new.
    if (!m_downloads->storedListRead())
        return;
    const DownloadRecords& rows = m_downloads->state().downloads;
    // The state shares its list until the rows change, so an unrelated
    // change of the state costs nothing here.
    if (rows.isSharedWith(m_seen) && (m_ready || m_building))
        return;
    m_seen = rows;
    m_ready = false;
    // One build runs at a time. If the rows change to B and then C while A is being indexed, only
    // the flag is set and m_seen moves on; when A finishes, C is built and B never is.
    if (m_building) {
        m_stale = true;
        return;
    }
    build();
}

void DownloadUrlIdentityIndexNotifier::build() {
    m_building = true;
    // QPromise can only be moved, so it is held through a shared pointer that the job can copy and
    // that keeps it alive until the result is delivered.
    auto promise = std::make_shared<QPromise<DownloadUrlIdentityIndex>>();
    promise->start();
    m_build.setFuture(promise->future());
    // The job holds its own share of the rows and of the index before: the
    // records are never changed, so reading them here and there is safe.
    m_builder->post([promise, previous = state(), rows = m_seen] {
        promise->addResult(DownloadUrlIdentityIndex::rebuilt(previous, rows));
        promise->finish();
    });
}

void DownloadUrlIdentityIndexNotifier::built() {
    m_building = false;
    // The finished index describes former rows, so it is discarded unpublished and m_ready stays
    // false through the next build.
    if (m_stale) {
        m_stale = false;
        build();
        return;
    }
    // Ready is set before the state is published, because a listener that recomputes on
    // stateChanged asks isReady at once. The signal that follows also reaches readers when the set
    // of URLs was the same and the state did not change.
    m_ready = true;
    setState(m_build.result());
    Q_EMIT ready();
}

AcceptedClipboardSourceUrlsNotifier::AcceptedClipboardSourceUrlsNotifier(
    std::shared_ptr<ExtractionHistoryList> history, std::shared_ptr<AcceptedSourceUrls> acceptedAmong,
    QObject* parent)
    : StateNotifier<QSet<QString>>({}, parent)
    , m_history(requiredPort(std::move(history), "AcceptedClipboardSourceUrlsNotifier", "extraction history"))
    , m_acceptedAmong(requiredPort(std::move(acceptedAmong), "AcceptedClipboardSourceUrlsNotifier",
                                   "accepted source URLs")) {
    connect(m_history.get(), &ExtractionHistoryList::stateChanged, this,
            &AcceptedClipboardSourceUrlsNotifier::recompute);
    recompute();
}

// Both spellings are collected so an accepted URL can be matched in either; if they are equal, the
// set holds one. Blank results are left out.
QSet<QString> AcceptedClipboardSourceUrlsNotifier::clipboardUrls(const QList<CacheEntry>& entries) {
    QSet<QString> urls;
    for (const CacheEntry& entry : clipboardExtractionHistoryEntries(entries)) {
        const QString trimmed = entry.videoInfo.url.trimmed();
        if (!trimmed.isEmpty())
            urls.insert(trimmed);
        const QString normalized = UrlNormalizer::normalize(entry.videoInfo.url);
        if (!normalized.isEmpty())
            urls.insert(normalized);
    }
    return urls;
}

void AcceptedClipboardSourceUrlsNotifier::recompute() {
    QSet<QString> urls = clipboardUrls(m_history->state().entries);
    // An empty history equals the initial m_asked, so the flag lets the first call through. Later
    // history changes that leave the clipboard URLs alone keep the running watch.
    if (urls == m_asked && m_askedOnce)
        return;
    m_asked = urls;
    m_askedOnce = true;
    // The watch of the former URLs ends here, so its late answers go nowhere.
    m_watch.reset();
    if (urls.isEmpty()) {
        setState({});
        return;
    }
    const Lifetime life(this);
    // The state keeps the former accepted URLs until the new watch answers. The callback checks
    // life because an answer may come after this object is gone.
    m_watch = m_acceptedAmong->watch(std::move(urls), [this, life](QSet<QString> accepted) {
        if (life)
            setState(std::move(accepted));
    });
}

PendingExtractionHistoryNotifier::PendingExtractionHistoryNotifier(
    std::shared_ptr<ExtractionHistoryList> history,
    std::shared_ptr<DownloadUrlIdentityIndexNotifier> downloads,
    std::shared_ptr<AcceptedClipboardSourceUrlsNotifier> accepted, QObject* parent)
    : PendingExtractionHistoryList(parent)
    , m_history(std::move(history))
    , m_downloads(std::move(downloads))
    , m_accepted(std::move(accepted)) {
    connect(m_history.get(), &StateNotifierBase::stateChanged, this,
            &PendingExtractionHistoryNotifier::recompute);
    connect(m_downloads.get(), &StateNotifierBase::stateChanged, this,
            &PendingExtractionHistoryNotifier::recompute);
    // When a rebuilt index equals the former one, no stateChanged comes, and this signal is what
    // ends the wait. When the state did change, recompute has already cleared m_waiting and
    // nothing runs twice.
    connect(m_downloads.get(), &DownloadUrlIdentityIndexNotifier::ready, this, [this] {
        if (m_waiting)
            recompute();
    });
    connect(m_accepted.get(), &StateNotifierBase::stateChanged, this,
            &PendingExtractionHistoryNotifier::recompute);
    recompute();
}

void PendingExtractionHistoryNotifier::recompute() {
    // While the index is being rebuilt the last published list stays as it is; the flag remembers
    // that a recompute is owed.
    m_waiting = !m_downloads->isReady();
    if (m_waiting)
        return;
    // The accepted set may hold a trimmed and a normalised spelling of one URL; fromUrls folds
    // them into one key. The revision rises by one with each published list.
    const QStringList accepted(m_accepted->state().cbegin(), m_accepted->state().cend());
    setState(PendingExtractionHistoryState{
        pendingExtractionHistoryEntries(m_history->state().entries, m_downloads->state(),
                                        DownloadUrlIdentityIndex::fromUrls(accepted)),
        state().revision + 1});
}

PendingClipboardKeepAfterDownloadNotifier::PendingClipboardKeepAfterDownloadNotifier(
    std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : StateNotifier<bool>(preferences->getBool(preferenceKey).value_or(false), parent)
    , m_preferences(std::move(preferences)) {}

QCoro::Task<> PendingClipboardKeepAfterDownloadNotifier::setKeepAfterDownload(bool keep) {
    if (keep == state())
        co_return;
    setState(keep);
    // The local share keeps the store alive until the write ends, even if this notifier is
    // destroyed while suspended.
    const auto preferences = m_preferences;
    co_await preferences->setBool(preferenceKey, keep);
}

} // namespace korvel
