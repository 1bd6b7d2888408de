#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/providers/state_notifier.h"
#include "features/downloads/presentation/extraction_history_notifier.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>

namespace korvel {

class DownloadsNotifier;
class PreferenceStore;

// The URLs of every download, recomputed only when the list of rows changes
// (a progress tick keeps the list), and published only when the set differs.
class DownloadUrlIdentityIndexNotifier final : public StateNotifier<DownloadUrlIdentityIndex> {
    Q_OBJECT
public:
    explicit DownloadUrlIdentityIndexNotifier(std::shared_ptr<DownloadsNotifier> downloads,
                                              QObject* parent = nullptr);

private:
    void recompute();

    std::shared_ptr<DownloadsNotifier> m_downloads;
    DownloadRecords m_seen;
};

// The clipboard URLs of the history that a playlist or source execution has
// already accepted. Without a lookup (no executions) none are.
class AcceptedClipboardSourceUrlsNotifier final : public StateNotifier<QSet<QString>> {
    Q_OBJECT
public:
    // Watches which of the URLs some playlist or source execution holds: the
    // answer comes now and again after every change; the watch lasts as
    // long as the handle.
    using Watch = std::function<std::shared_ptr<void>(QSet<QString> urls, std::function<void(QSet<QString>)> onAccepted)>;

    AcceptedClipboardSourceUrlsNotifier(std::shared_ptr<ExtractionHistoryNotifier> history, Watch acceptedAmong,
                                        QObject* parent = nullptr);

    // The trimmed and normalised URLs of the history's clipboard entries.
    static QSet<QString> clipboardUrls(const QList<CacheEntry>& entries);

private:
    void recompute();

    std::shared_ptr<ExtractionHistoryNotifier> m_history;
    Watch m_acceptedAmong;
    std::shared_ptr<void> m_watch;
    QSet<QString> m_asked;
    bool m_askedOnce = false;
};

struct PendingExtractionHistoryState {
    QList<CacheEntry> entries;
    quint64 revision = 0;
    bool operator==(const PendingExtractionHistoryState& other) const { return revision == other.revision; }
};

// The clipboard entries still waiting to be downloaded.
class PendingExtractionHistoryNotifier final : public StateNotifier<PendingExtractionHistoryState> {
    Q_OBJECT
public:
    PendingExtractionHistoryNotifier(std::shared_ptr<ExtractionHistoryNotifier> history,
                                     std::shared_ptr<DownloadUrlIdentityIndexNotifier> downloads,
                                     std::shared_ptr<AcceptedClipboardSourceUrlsNotifier> accepted,
                                     QObject* parent = nullptr);

private:
    void recompute();

    std::shared_ptr<ExtractionHistoryNotifier> m_history;
    std::shared_ptr<DownloadUrlIdentityIndexNotifier> m_downloads;
    std::shared_ptr<AcceptedClipboardSourceUrlsNotifier> m_accepted;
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
