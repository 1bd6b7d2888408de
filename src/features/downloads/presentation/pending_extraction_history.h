#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/providers/state_notifier.h"
#include "features/downloads/domain/accepted_source_urls.h"
#include "features/extraction/domain/history/extraction_history_list.h"
#include "features/extraction/domain/history/pending_extraction_history_list.h"

#include <QCoroTask>
#include <QFutureWatcher>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class DownloadsNotifier;
class PreferenceStore;
class SerialWorker;

// The normalised URLs of a set of downloads (their url and source URL).
// Built on any thread; a built index is never changed.
class DownloadUrlIdentityIndex {
public:
    static DownloadUrlIdentityIndex fromUrls(const QStringList& urls);
    static DownloadUrlIdentityIndex fromDownloads(const DownloadRecords& downloads);
    // The index of `downloads`; `previous` itself when it holds the same URLs.
    static DownloadUrlIdentityIndex rebuilt(const DownloadUrlIdentityIndex& previous,
                                            const DownloadRecords& downloads);
    bool contains(const QString& url) const;
    // The one index: an index holding the same URLs as another but built
    // apart compares unequal, so comparing never walks a long history.
    bool operator==(const DownloadUrlIdentityIndex& other) const { return m_urls == other.m_urls; }

private:
    std::shared_ptr<const QSet<QString>> m_urls;
};

// Clipboard entries not yet downloaded nor accepted by a playlist run; an
// entry kept after its download stays.
QList<CacheEntry> pendingExtractionHistoryEntries(const QList<CacheEntry>& entries,
                                                  const DownloadUrlIdentityIndex& downloads,
                                                  const DownloadUrlIdentityIndex& accepted);

// The URLs of every download, rebuilt on `builder`'s thread only when the
// list of rows changes (a progress tick keeps the list), and published only
// when the set differs. The index is ready once it holds the URLs of the
// current rows, read from the store at least once; a reader that must not
// take a known URL for a new one waits for `ready` while it is not.
class DownloadUrlIdentityIndexNotifier final : public StateNotifier<DownloadUrlIdentityIndex> {
    Q_OBJECT
public:
    DownloadUrlIdentityIndexNotifier(std::shared_ptr<DownloadsNotifier> downloads,
                                     std::shared_ptr<SerialWorker> builder, QObject* parent = nullptr);

    bool isReady() const { return m_ready; }

Q_SIGNALS:
    // The index became ready, after its state was published.
    void ready();

private:
    void recompute();
    void build();
    void built();

    std::shared_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<SerialWorker> m_builder;
    // The rows of the index being built, or of the published one.
    DownloadRecords m_seen;
    QFutureWatcher<DownloadUrlIdentityIndex> m_build;
    bool m_ready = false;
    bool m_building = false;
    // The rows changed again while a build ran.
    bool m_stale = false;
};

// The clipboard URLs of the history that a playlist or source execution has
// already accepted.
class AcceptedClipboardSourceUrlsNotifier final : public StateNotifier<QSet<QString>> {
    Q_OBJECT
public:
    // Throws std::invalid_argument naming a missing collaborator.
    AcceptedClipboardSourceUrlsNotifier(std::shared_ptr<ExtractionHistoryList> history,
                                        std::shared_ptr<AcceptedSourceUrls> acceptedAmong,
                                        QObject* parent = nullptr);

    // The trimmed and normalised URLs of the history's clipboard entries.
    static QSet<QString> clipboardUrls(const QList<CacheEntry>& entries);

private:
    void recompute();

    std::shared_ptr<ExtractionHistoryList> m_history;
    std::shared_ptr<AcceptedSourceUrls> m_acceptedAmong;
    std::shared_ptr<void> m_watch;
    QSet<QString> m_asked;
    bool m_askedOnce = false;
};

// The clipboard entries still waiting to be downloaded; published only
// while the index of the downloads is ready, so an entry already downloaded
// never shows as waiting.
class PendingExtractionHistoryNotifier final : public PendingExtractionHistoryList {
    Q_OBJECT
public:
    PendingExtractionHistoryNotifier(std::shared_ptr<ExtractionHistoryList> history,
                                     std::shared_ptr<DownloadUrlIdentityIndexNotifier> downloads,
                                     std::shared_ptr<AcceptedClipboardSourceUrlsNotifier> accepted,
                                     QObject* parent = nullptr);

private:
    void recompute();

    std::shared_ptr<ExtractionHistoryList> m_history;
    std::shared_ptr<DownloadUrlIdentityIndexNotifier> m_downloads;
    std::shared_ptr<AcceptedClipboardSourceUrlsNotifier> m_accepted;
    // A change came while the index was not ready.
    bool m_waiting = false;
};

// Whether a downloaded clipboard entry stays in the pending list.
class PendingClipboardKeepAfterDownloadNotifier final : public StateNotifier<bool> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the downloads providers")
    Q_PROPERTY(bool keepAfterDownload READ keepAfterDownload NOTIFY stateChanged)
public:
    static inline const QString preferenceKey = QStringLiteral("pending_clipboard_keep_after_download");

    explicit PendingClipboardKeepAfterDownloadNotifier(std::shared_ptr<PreferenceStore> preferences,
                                                       QObject* parent = nullptr);

    bool keepAfterDownload() const { return state(); }
    // Publishes, then stores; the current value writes nothing.
    QCoro::Task<> setKeepAfterDownload(bool keep);

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel
