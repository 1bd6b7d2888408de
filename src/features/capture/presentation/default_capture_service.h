/*
 * Declares a capture service that is built from shared collaborators handed over together in one
 * Parts value. The declarations split its work into a debounce step with a single pending
 * candidate, a queue with a draining flag, and coroutines that take a URL or a preview to the
 * popup. Queue entries and those coroutines carry a generation number, the same type as the
 * m_generation counter and the argument of isCurrent. Running, disposing, disposed and snoozed are
 * held as separate fields, so one can change without the others.
 */
#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/utils/format/lru_cache.h"
#include "features/capture/domain/floating_window_event.h"
#include "features/capture/presentation/capture_service.h"
#include "features/capture/presentation/recent_url_tracker.h"
#include "features/download_submission/domain/url_pattern_service.h"

#include <QHash>
#include <deque>
#include <memory>

namespace korvel {

class ClipboardMonitorService;
class FloatingWindow;
class PreviewResolver;
class SnoozeStore;

class DefaultCaptureService final : public CaptureService {
    Q_OBJECT
public:
    // The delays mix units, 1500 milliseconds here and 60 seconds below. std::chrono converts them
    // exactly when they are compared or added, so no scaling by hand is needed.
    static constexpr auto kDebounceDelay = std::chrono::milliseconds(1'500);
    static constexpr auto kPostActionBlock = std::chrono::seconds(60);
    static constexpr auto kDedupNoticeGap = std::chrono::seconds(60);

    // Shared pointers keep each collaborator alive at least as long as the service. The focus
    // source and the clock are held as const, so the service can read them but not change them.
    struct Parts {
        std::shared_ptr<ClipboardMonitorService> clipboardMonitor;
        std::shared_ptr<FloatingWindow> floatingWindow;
        std::shared_ptr<PreviewResolver> previews;
        std::shared_ptr<SnoozeStore> snoozeStore;
        std::shared_ptr<const MainWindowFocus> mainWindowFocus;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
        // The windowing platform (QGuiApplication::platformName()).
        QString platformName;
    };

    // Throws std::invalid_argument naming a missing part.
    explicit DefaultCaptureService(Parts parts, QObject* parent = nullptr);
    ~DefaultCaptureService() override;

    QCoro::Task<> start() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> dispose() override;
    SnoozeState snoozeState() const override { return m_snooze; }
    QCoro::Task<> snoozeFor(SnoozeDuration duration) override;
    QCoro::Task<> resumeFromSnooze() override;
    void resetCooldowns() override;
    void allowDownloadRetry(const QString& url) override;
    void setMainWindowForeground(bool foreground) override;

    // Disposal wins: this is false once m_disposed is set, even if m_running is still true.
    bool isRunning() const { return m_running && !m_disposed; }

private:
    // The number travels with its URL because m_generation may have moved on by the time the entry
    // is taken out.
    struct QueuedUrl {
        QString url;
        quint64 generation;
    };

    void enqueueUrl(const QString& url, bool afterDebounce);
    void maybeNotifyDeduplicated(const QString& url);
    void processSerialized(const QString& url);
    QCoro::Task<> drainQueue();
    // Parameters are taken by value because a coroutine frame keeps its own copy; a reference
    // could dangle after the first suspension.
    QCoro::Task<> processUrl(QString url, quint64 generation);
    QCoro::Task<> offer(VideoPreview preview, quint64 generation);
    bool isCurrent(quint64 generation) const;
    bool foregroundBlocksCapture() const;
    UrlClassification classifyForOffer(const QString& url) const;
    static VideoPreview fallbackPreview(const QString& url, const UrlClassification& classification);

    void onWindowEvent(const FloatingWindowEvent& event);
    void markActioned(const QString& url);
    void emitDownload(const DownloadClicked& click);
    QCoro::Task<> snoozeFromEvent(SnoozeDuration duration);

    void invalidatePendingClipboardWork();
    void cancelPendingClipboardCandidate();
    void hidePopup(const QString& failureLog);
    QCoro::Task<> hideAndLog(QString failureLog);
    QCoro::Task<> hideIfVisible(QString failureLog);
    // Whether the store kept the snooze.
    QCoro::Task<bool> persistSnooze();
    void safeEmit(const CaptureSideEffect& effect);
    void emitSnoozeChange();
    void disconnectSources();

    Parts m_parts;
    UrlPatternService m_urlPatterns;
    RecentUrlTracker m_recentUrls;
    QHash<QString, Instant> m_postActionBlocklist;
    QHash<QString, Instant> m_dedupNotices;
    std::unique_ptr<TimerSource::Handle> m_debounceTimer;
    // Holds one candidate at most. An empty optional means none is waiting, which differs from
    // holding an empty string.
    std::optional<QString> m_pendingCandidateUrl;
    QMetaObject::Connection m_clipboardSubscription;
    QMetaObject::Connection m_windowEventSubscription;
    bool m_running = false;
    bool m_disposed = false;
    bool m_disposing = false;
    SnoozeState m_snooze = SnoozeState::inactive;
    std::deque<QueuedUrl> m_queue;
    bool m_draining = false;
    quint64 m_generation = 0;
    LruCache<QString, VideoPreview, 32> m_previewCache;
};

} // namespace korvel
