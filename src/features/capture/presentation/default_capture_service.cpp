/*
 * Takes URLs from the clipboard monitor, offers them in the floating popup and turns the popup's
 * events into side effects for the application. A URL passes the cooldown checks and perhaps a
 * debounce, then waits in a queue that one coroutine drains, resolving a preview for each before
 * the popup gets it. The state may change during every wait, so work carries the generation it was
 * queued under and is dropped once m_generation has moved on. Coroutines that use members after a
 * wait first check a Lifetime, as the object may be gone. After dispose() nothing more is emitted.
 */
#include "features/capture/presentation/default_capture_service.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/capture/domain/capture_stores.h"
#include "features/capture/presentation/floating_window.h"
#include "features/download_submission/domain/preview_resolver.h"
#include "features/url_intake/presentation/clipboard_monitor_service.h"

#include <stdexcept>

namespace korvel {

namespace {

std::logic_error calledAfterDispose(const char* operation) {
    return std::logic_error(std::string("DefaultCaptureService.") + operation + "() called after dispose()");
}

template <class T>
void requirePart(const std::shared_ptr<T>& part, const char* name) {
    if (!part)
        throw std::invalid_argument(std::string("DefaultCaptureService needs ") + name);
}

// Sites whose addresses point at a single item often enough that an
// unrecognised page of theirs is still worth offering as a video.
bool itemLinksReadAsVideos(VideoPlatform platform) {
    switch (platform) {
    case VideoPlatform::youtube:
    case VideoPlatform::tiktok:
    case VideoPlatform::twitter:
    case VideoPlatform::reddit:
    case VideoPlatform::vimeo:
    // Sites that were not recognised count as well, which leaves the decision to the other two
    // tests in classifyForOffer().
    case VideoPlatform::unknown:
        return true;
    default:
        return false;
    }
}

QString snoozeLogName(const SnoozeState& state) {
    return state.duration ? snoozeDurationName(*state.duration) : QStringLiteral("inactive");
}

} // namespace

// The clock is read from m_parts because the parameter has been moved from by then, so the class
// must declare m_parts before m_recentUrls.
DefaultCaptureService::DefaultCaptureService(Parts parts, QObject* parent)
    : CaptureService(parent), m_parts(std::move(parts)), m_recentUrls(m_parts.clock) {
    requirePart(m_parts.clipboardMonitor, "a clipboard monitor");
    requirePart(m_parts.floatingWindow, "a floating window");
    requirePart(m_parts.previews, "a preview resolver");
    requirePart(m_parts.snoozeStore, "a snooze store");
    requirePart(m_parts.mainWindowFocus, "the main window's focus");
    requirePart(m_parts.clock, "a clock");
    requirePart(m_parts.timers, "a timer source");
}

// Cuts the two connections and no more; hiding and disposing of the window has to be awaited,
// which is what dispose() is for.
DefaultCaptureService::~DefaultCaptureService() { disconnectSources(); }

QCoro::Task<> DefaultCaptureService::start() {
    if (m_disposed)
        throw calledAfterDispose("start");
    if (m_running)
        co_return;
    // A Wayland client hears the clipboard only while it has the focus and
    // cannot place its windows, so capture would neither see copies made
    // elsewhere nor put the popup in its corner; X11 and XWayland serve.
    if (m_parts.platformName == u"wayland") {
        appLogger().error(QStringLiteral("[Capture] start failed"),
                          LogError(QStringLiteral("floating capture needs X11 or XWayland: a Wayland client hears no "
                                                  "clipboard change in the background and cannot place its windows")));
        throw std::runtime_error("floating capture does not run on Wayland");
    }
    const Lifetime life(this);
    // Set before the first wait, so a second start() during the store's read returns at once
    // instead of connecting everything twice.
    m_running = true;
    // The local copy keeps the store alive until the read ends, even if this object is destroyed
    // meanwhile.
    const std::shared_ptr<SnoozeStore> store = m_parts.snoozeStore;
    const Caught<SnoozeState> stored = co_await caught(store->read());
    if (!life)
        co_return;
    // A failed read skips the whole setup, and an exception inside it becomes a failure too, so
    // both end in the one rollback below. The stored snooze is put in place before the clipboard
    // is connected, so the first URL is already tested against it.
    const Caught<void> started = stored.isFailure() ? Caught<void>::failure(stored.exceptionOrNull())
                                                    : runCatchingSync([this, &stored] {
                                                          m_snooze = stored.dataOrThrow();
                                                          emitSnoozeChange();
                                                          m_clipboardSubscription = connect(
                                                              m_parts.clipboardMonitor.get(),
                                                              &ClipboardMonitorService::urlDetected, this,
                                                              [this](const QString& url) { enqueueUrl(url, false); });
                                                          m_windowEventSubscription =
                                                              connect(m_parts.floatingWindow.get(),
                                                                      &FloatingWindow::eventArrived, this,
                                                                      &DefaultCaptureService::onWindowEvent);
                                                          // Comes last, when the slot is already connected, so
                                                          // a URL reported as soon as the monitor is acquired
                                                          // is not missed.
                                                          m_parts.clipboardMonitor->acquire(
                                                              ClipboardMonitorConsumer::floatingCapture);
                                                      });
    if (started.isFailure()) {
        // Undoes what the setup may have done before it failed, so that a later start() begins
        // anew and does not return early on m_running.
        m_running = false;
        ++m_generation;
        cancelPendingClipboardCandidate();
        disconnectSources();
        appLogger().error(QStringLiteral("[Capture] start failed"), started.exceptionOrNull());
        std::rethrow_exception(started.exceptionOrNull());
    }
    appLogger().info(QStringLiteral("[Capture] started; snooze=") + snoozeLogName(m_snooze));
}

QCoro::Task<> DefaultCaptureService::stop() {
    if (m_disposed)
        throw calledAfterDispose("stop");
    cancelPendingClipboardCandidate();
    if (!m_running)
        co_return;
    const Lifetime life(this);
    m_running = false;
    // Makes URLs in the queue, or waiting for their preview, fail isCurrent(), so none of them
    // opens the popup after the stop.
    ++m_generation;
    // A failed release is logged and not passed on, because the connections still have to be cut
    // and the popup hidden.
    try {
        m_parts.clipboardMonitor->release(ClipboardMonitorConsumer::floatingCapture);
    } catch (const std::exception& error) {
        appLogger().error(QStringLiteral("[Capture] clipboard monitor stop failed"), error);
    }
    disconnectSources();
    co_await hideIfVisible(QStringLiteral("[Capture] hide on stop failed"));
    if (!life)
        co_return;
    appLogger().info(QStringLiteral("[Capture] stopped"));
}

QCoro::Task<> DefaultCaptureService::dispose() {
    if (m_disposed || m_disposing)
        co_return;
    const Lifetime life(this);
    // Separate from m_disposed, which stop() must still find false or it would throw. A second
    // dispose() during the wait returns at once, without waiting for the first to end.
    m_disposing = true;
    ++m_generation;
    if (m_running) {
        auto stopping = stop();
        co_await std::move(stopping);
        if (!life)
            co_return;
    }
    m_disposed = true;
    m_debounceTimer.reset();
    m_queue.clear();
    const std::shared_ptr<FloatingWindow> window = m_parts.floatingWindow;
    const Caught<void> disposed = co_await caught(window->dispose());
    if (disposed.isFailure())
        appLogger().error(QStringLiteral("[Capture] floatingWindow.dispose failed"), disposed.exceptionOrNull());
}

QCoro::Task<> DefaultCaptureService::snoozeFor(SnoozeDuration duration) {
    if (m_disposed)
        throw calledAfterDispose("snoozeFor");
    const Lifetime life(this);
    // Takes effect in memory before it is written, so URLs are dropped during the write and also
    // when it fails.
    m_snooze = SnoozeState{resolveSnoozeEnd(duration, m_parts.clock->now()), duration};
    const bool stored = co_await persistSnooze();
    if (!life)
        co_return;
    emitSnoozeChange();
    co_await hideIfVisible(QStringLiteral("[Capture] hide on snooze failed"));
    if (!life)
        co_return;
    // Promised only for a snooze that was saved; timed snoozes get no toast.
    if (stored && duration == SnoozeDuration::untilManuallyResumed)
        safeEmit(ShowSnoozeToast{});
    appLogger().info(QStringLiteral("[Capture] snoozed for ") + snoozeDurationName(duration));
    // Thrown last, after the popup is hidden and listeners are told: the caller learns that the
    // snooze was not saved, yet it holds for this session.
    if (!stored)
        throw SnoozePersistenceException();
}

QCoro::Task<> DefaultCaptureService::resumeFromSnooze() {
    if (m_disposed)
        throw calledAfterDispose("resumeFromSnooze");
    const Lifetime life(this);
    m_snooze = SnoozeState::inactive;
    const bool stored = co_await persistSnooze();
    if (!life)
        co_return;
    emitSnoozeChange();
    appLogger().info(QStringLiteral("[Capture] resumed from snooze"));
    // As with snoozeFor(), the resume already holds for this session when this is thrown.
    if (!stored)
        throw SnoozePersistenceException();
}

// Reports a failed write by its result instead of throwing, so the callers can finish their other
// steps before they raise the error.
QCoro::Task<bool> DefaultCaptureService::persistSnooze() {
    const std::shared_ptr<SnoozeStore> store = m_parts.snoozeStore;
    const Caught<void> written = co_await caught(store->write(m_snooze));
    if (written.isFailure()) {
        appLogger().error(QStringLiteral("[Capture] snooze state not saved, kept for this session only"),
                          written.exceptionOrNull());
        co_return false;
    }
    co_return true;
}

// A URL can be held back in three places: the recent list, the blocklist and the monitor's own
// memory. All three are cleared, since any one left over could still swallow the next copy.
void DefaultCaptureService::resetCooldowns() {
    m_recentUrls.clear();
    m_postActionBlocklist.clear();
    m_parts.clipboardMonitor->resetDedup();
    appLogger().info(QStringLiteral("[Capture] cooldowns reset by user"));
}

// Does for one URL what resetCooldowns() does for all, and covers the same three places.
void DefaultCaptureService::allowDownloadRetry(const QString& url) {
    m_recentUrls.remove(url);
    m_postActionBlocklist.remove(url);
    m_parts.clipboardMonitor->allowRetry(url);
    appLogger().info(QStringLiteral("[Capture] retry suppression released for ") + url);
}

// Only coming to the front matters. Raising the generation as well as hiding keeps a preview that
// is still being fetched from bringing the popup back.
void DefaultCaptureService::setMainWindowForeground(bool foreground) {
    if (m_disposed || !foreground)
        return;
    invalidatePendingClipboardWork();
    hidePopup(QStringLiteral("[Capture] hide failed"));
}

// Runs twice for a debounced URL: once from the monitor and again from the timer, where the
// cooldown checks are repeated because the user may have acted on the URL in between. With the
// popup hidden there is no delay. With it visible, copying A and then B within kDebounceDelay
// queues only B. A new URL cancels the waiting one even if it is then dropped itself.
void DefaultCaptureService::enqueueUrl(const QString& url, bool afterDebounce) {
    if (!afterDebounce)
        cancelPendingClipboardCandidate();
    if (m_recentUrls.isRecentlyActioned(url)) {
        appLogger().info(QStringLiteral("[Capture] dropped (recently actioned, in cooldown): ") + url);
        maybeNotifyDeduplicated(url);
        return;
    }
    const Instant now = m_parts.clock->now();
    const auto blocked = m_postActionBlocklist.constFind(url);
    if (blocked != m_postActionBlocklist.constEnd() && *blocked > now) {
        appLogger().info(QStringLiteral("[Capture] dropped (post-action blocklist active until ") +
                         toLocalDateTime(*blocked).toString(Qt::ISODate) + QStringLiteral("): ") + url);
        maybeNotifyDeduplicated(url);
        return;
    }
    // An entry that ends at 12:00:05 drops a copy made at 12:00:04 and lets one through at
    // 12:00:05; it is erased here by the first URL to get this far after that moment. The iterator
    // found above must not be used past this line.
    m_postActionBlocklist.removeIf([now](const auto& entry) { return entry.value() < now; });
    if (!m_parts.floatingWindow->isVisible() || afterDebounce) {
        processSerialized(url);
        return;
    }
    m_pendingCandidateUrl = url;
    const quint64 generation = m_generation;
    m_debounceTimer = m_parts.timers->singleShot(kDebounceDelay, [this, url, generation] {
        // Covers a callback that still runs although its candidate was replaced or its work
        // invalidated after the timer was set.
        if (m_pendingCandidateUrl != url || !m_running || m_disposed || m_generation != generation)
            return;
        // Both timer sources run a copy of the callback, so its handle may go now.
        cancelPendingClipboardCandidate();
        enqueueUrl(url, true);
    });
}

// The gap counts from the last notice sent, not from the last copy, so a URL copied over and over
// is still announced again once the gap has passed.
void DefaultCaptureService::maybeNotifyDeduplicated(const QString& url) {
    const Instant now = m_parts.clock->now();
    const auto last = m_dedupNotices.constFind(url);
    if (last != m_dedupNotices.constEnd() && now - *last < kDedupNoticeGap)
        return;
    m_dedupNotices.insert(url, now);
    m_dedupNotices.removeIf([now](const auto& entry) { return now - entry.value() > kDedupNoticeGap; });
    safeEmit(NotifyUrlDeduplicated{url});
}

void DefaultCaptureService::processSerialized(const QString& url) {
    // The generation is taken now and not when the URL's turn comes, so whatever invalidates work
    // in the meantime also hits this entry.
    m_queue.push_back({url, m_generation});
    // A running drain picks the new entry up itself. QCoro tasks run at once up to their first
    // wait, so m_draining is already true when this call returns and no second drain can start.
    if (!m_draining)
        detach(drainQueue(), this);
}

QCoro::Task<> DefaultCaptureService::drainQueue() {
    const Lifetime life(this);
    m_draining = true;
    while (!m_queue.empty()) {
        // Copied out before the pop, because a reference would dangle; the queue may also grow or
        // be cleared during the wait below.
        const QueuedUrl next = m_queue.front();
        m_queue.pop_front();
        const Caught<void> processed = co_await caught(processUrl(next.url, next.generation));
        if (!life)
            co_return;
        // One bad URL must not end the loop: an exception that escaped would leave m_draining set,
        // and no later URL would be processed.
        if (processed.isFailure())
            appLogger().error(QStringLiteral("[Capture] processUrl failed for ") + next.url,
                              processed.exceptionOrNull());
    }
    m_draining = false;
}

bool DefaultCaptureService::isCurrent(quint64 generation) const {
    return m_running && !m_disposed && generation == m_generation;
}

bool DefaultCaptureService::foregroundBlocksCapture() const {
    try {
        return m_parts.mainWindowFocus->isFocused();
    } catch (const std::exception& error) {
        appLogger().warning(QStringLiteral("[Capture] main-window focus unavailable"), error);
        // An unknown focus counts as focused, so in doubt no popup appears.
        return true;
    }
}

// Raises an unknown page to a video only if its site is listed above, its address points at an
// item and the monitor's own rule accepts it. The platform and the other fields stay as
// classified.
UrlClassification DefaultCaptureService::classifyForOffer(const QString& url) const {
    UrlClassification classification = m_urlPatterns.classify(url);
    if (classification.urlType == UrlType::unknown && itemLinksReadAsVideos(classification.platform) &&
        UrlPatternService::pointsAtAnItem(url) && ClipboardMonitorService::normalizeEligibleMediaUrl(url))
        classification.urlType = UrlType::video;
    return classification;
}

// Builds a preview from what the address alone tells, so a failed fetch still leaves something to
// offer or download. A start time of 90 s, for instance, becomes 90,000,000 microseconds.
VideoPreview DefaultCaptureService::fallbackPreview(const QString& url, const UrlClassification& classification) {
    VideoPreview preview;
    preview.rawUrl = url;
    preview.platform = classification.platform;
    preview.urlType = classification.urlType;
    preview.itemId = classification.itemId;
    if (classification.startTimestamp)
        preview.startTimestamp = std::chrono::duration_cast<std::chrono::microseconds>(*classification.startTimestamp);
    preview.playlistId = classification.playlistId;
    return preview;
}

// Tests focus, generation and snooze before the fetch and again after it, as each can change while
// the preview is being resolved.
QCoro::Task<> DefaultCaptureService::processUrl(QString url, quint64 generation) {
    if (!isCurrent(generation))
        co_return;
    if (foregroundBlocksCapture() || !isCurrent(generation))
        co_return;
    if (m_snooze.isActive(m_parts.clock->now())) {
        appLogger().info(QStringLiteral("[Capture] dropped (snoozed): ") + url);
        co_return;
    }
    const UrlClassification classification = classifyForOffer(url);
    if (classification.urlType == UrlType::notUrl || classification.urlType == UrlType::unknown) {
        appLogger().info(QStringLiteral("[Capture] dropped (not a known URL): ") + url);
        co_return;
    }
    const Lifetime life(this);
    const std::shared_ptr<PreviewResolver> previews = m_parts.previews;
    const Caught<VideoPreview> fetched = co_await caught(previews->resolve(url));
    if (!life)
        co_return;
    VideoPreview preview;
    if (fetched.isFailure()) {
        appLogger().warning(QStringLiteral("[Capture] preview fetch failed; using fallback"),
                            fetched.exceptionOrNull());
        preview = fallbackPreview(url, classification);
    } else {
        preview = fetched.dataOrThrow();
        // The URL was let through as a video, so a resolver that cannot name the type does not
        // undo that; a type it does name wins.
        if (preview.urlType == UrlType::unknown && classification.urlType == UrlType::video)
            preview.urlType = UrlType::video;
    }
    if (!isCurrent(generation) || m_recentUrls.isRecentlyActioned(url)) {
        appLogger().info(QStringLiteral("[Capture] dropped post-fetch (work invalidated): ") + url);
        co_return;
    }
    if (m_snooze.isActive(m_parts.clock->now())) {
        appLogger().info(QStringLiteral("[Capture] dropped post-fetch (snoozed mid-fetch): ") + url);
        co_return;
    }
    // Goes out before the popup is tried, so listeners get the preview even if the offer fails.
    // Directly connected slots run inside this call and may change the state, hence the new check
    // below.
    safeEmit(ClipboardPreviewCaptured{preview});
    if (foregroundBlocksCapture() || !isCurrent(generation))
        co_return;
    const Caught<void> offered = co_await caught(offer(preview, generation));
    if (!life)
        co_return;
    if (offered.isFailure())
        appLogger().error(QStringLiteral("[Capture] failed to update popup"), offered.exceptionOrNull());
}

// A window not yet spawned is created and then shown, a visible one gets the preview added to its
// queue, and a hidden one is shown again with it.
QCoro::Task<> DefaultCaptureService::offer(VideoPreview preview, quint64 generation) {
    const Lifetime life(this);
    const std::shared_ptr<FloatingWindow> window = m_parts.floatingWindow;
    const QString hideFailure = QStringLiteral("[Capture] hide failed");
    if (!window->isSpawned()) {
        co_await window->spawn(preview);
        if (!life)
            co_return;
        // Spawning takes time, so the state is tested again before the window is shown at all.
        if (foregroundBlocksCapture() || !isCurrent(generation)) {
            hidePopup(hideFailure);
            co_return;
        }
        co_await window->show();
    } else if (window->isVisible()) {
        co_await window->pushQueue(preview);
    } else {
        co_await window->showPreview(preview);
    }
    if (!life)
        co_return;
    // The popup may have come up after the event that should have kept it away, so it is hidden
    // again and the preview is not cached.
    if (!isCurrent(generation) || foregroundBlocksCapture()) {
        hidePopup(hideFailure);
        co_return;
    }
    // Kept for emitDownload(), which looks it up by the URL of the click.
    m_previewCache.put(preview.rawUrl, preview);
}

// Most choices in the popup end the pending work, so a URL copied earlier does not bring it back
// after the user is done. A direct download and a click on the thumbnail leave that work running.
void DefaultCaptureService::onWindowEvent(const FloatingWindowEvent& event) {
    if (const auto* click = std::get_if<DownloadClicked>(&event)) {
        if (!click->directDownload)
            invalidatePendingClipboardWork();
        // Marked before the request goes out: if a listener answers at once with
        // allowDownloadRetry(), marking afterwards would put the block back.
        markActioned(click->url);
        emitDownload(*click);
    } else if (const auto* open = std::get_if<OpenInAppClicked>(&event)) {
        invalidatePendingClipboardWork();
        markActioned(open->url);
        safeEmit(OpenInAppUrl{open->url});
    } else if (const auto* dismissed = std::get_if<PopupDismissed>(&event)) {
        invalidatePendingClipboardWork();
        // A dismissal without a URL starts no cooldown.
        if (dismissed->url)
            markActioned(*dismissed->url);
    } else if (const auto* play = std::get_if<PlayFileClicked>(&event)) {
        invalidatePendingClipboardWork();
        safeEmit(PlaySavedFile{play->path});
    } else if (const auto* folder = std::get_if<OpenSavedFolderClicked>(&event)) {
        invalidatePendingClipboardWork();
        safeEmit(OpenSavedFolder{folder->path});
    } else if (const auto* thumbnail = std::get_if<ThumbnailClicked>(&event)) {
        safeEmit(OpenExternalUrl{thumbnail->url});
    } else if (std::holds_alternative<MenuOpenSettingsRequested>(event)) {
        invalidatePendingClipboardWork();
        safeEmit(OpenCaptureSettings{});
    } else if (std::holds_alternative<MenuOpenAppRequested>(event)) {
        invalidatePendingClipboardWork();
        safeEmit(OpenMainAppWindow{});
    } else if (const auto* snooze = std::get_if<SnoozeSelected>(&event)) {
        invalidatePendingClipboardWork();
        detach(snoozeFromEvent(snooze->duration), this);
    }
}

// Nobody awaits a snooze chosen in the popup, so its errors end here: a failed save becomes a side
// effect the user can be told about, anything else is logged.
QCoro::Task<> DefaultCaptureService::snoozeFromEvent(SnoozeDuration duration) {
    const Lifetime life(this);
    const Caught<void> snoozed = co_await caught(snoozeFor(duration));
    if (!life || snoozed.isSuccess())
        co_return;
    try {
        std::rethrow_exception(snoozed.exceptionOrNull());
    } catch (const SnoozePersistenceException&) {
        safeEmit(CapturePreferenceSaveFailed{});
    } catch (const std::exception& error) {
        appLogger().error(QStringLiteral("[Capture] snoozeFor from event failed"), error);
    }
}

// Starts both cooldowns, either of which is enough for enqueueUrl() to drop the URL. Acting on it
// again moves the end of the block to kPostActionBlock from now.
void DefaultCaptureService::markActioned(const QString& url) {
    m_recentUrls.markActioned(url);
    m_postActionBlocklist.insert(url, m_parts.clock->now() + kPostActionBlock);
}

void DefaultCaptureService::emitDownload(const DownloadClicked& click) {
    VideoPreview preview = m_previewCache.get(click.url).value_or(VideoPreview{});
    // An empty rawUrl stands for a cache miss; the request then carries what the clicked address
    // tells.
    if (preview.rawUrl.isEmpty())
        preview = fallbackPreview(click.url, m_urlPatterns.classify(click.url));
    CaptureDownloadRequest request;
    request.operationId = click.operationId;
    request.preview = std::move(preview);
    request.presetKey = click.presetKey;
    request.requestedAt = toLocalDateTime(m_parts.clock->now());
    request.directDownload = click.directDownload;
    safeEmit(StartDownloadRequested{std::move(request)});
}

// Work queued under generation 4 fails isCurrent() once this has made it 5, while a URL copied
// afterwards carries 5 and goes through. Nothing has to be removed from the queue.
void DefaultCaptureService::invalidatePendingClipboardWork() {
    ++m_generation;
    cancelPendingClipboardCandidate();
}

void DefaultCaptureService::cancelPendingClipboardCandidate() {
    m_debounceTimer.reset();
    m_pendingCandidateUrl.reset();
}

void DefaultCaptureService::hidePopup(const QString& failureLog) {
    // Asks for spawned and not for visible, because offer() also calls this between spawning the
    // window and showing it.
    if (m_parts.floatingWindow->isSpawned())
        detach(hideAndLog(failureLog), this);
}

QCoro::Task<> DefaultCaptureService::hideIfVisible(QString failureLog) {
    if (m_parts.floatingWindow->isVisible())
        co_await hideAndLog(std::move(failureLog));
}

// Uses only locals after the wait, so it needs no Lifetime check; the log text is taken by value
// because the caller's string may be gone by then.
QCoro::Task<> DefaultCaptureService::hideAndLog(QString failureLog) {
    const std::shared_ptr<FloatingWindow> window = m_parts.floatingWindow;
    const Caught<void> hidden = co_await caught(window->hide());
    if (hidden.isFailure())
        appLogger().error(failureLog, hidden.exceptionOrNull());
}

void DefaultCaptureService::safeEmit(const CaptureSideEffect& effect) {
    if (!m_disposed)
        Q_EMIT sideEffect(effect);
}

void DefaultCaptureService::emitSnoozeChange() {
    if (!m_disposed)
        Q_EMIT snoozeChanged(m_snooze);
}

// Qt ignores a connection that was never made or is already cut, so this may run in stop() and
// again in the destructor.
void DefaultCaptureService::disconnectSources() {
    disconnect(m_clipboardSubscription);
    disconnect(m_windowEventSubscription);
}

} // namespace korvel
