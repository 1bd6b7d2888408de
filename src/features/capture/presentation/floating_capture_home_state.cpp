/*
 * Holds the popup's own state: a queue of previews, a phase for each URL that has been acted on,
 * the auto-close timers with their visible countdown, and the traffic with the host. Commands
 * enter through handleCommand, which lets applyCommand change the state and then carries out at
 * most one window step. User actions leave through the emit methods, and a download is tied to its
 * later results by an operation id. Timing follows the selected item: syncTimers rebuilds the
 * timers from the current state and emits changed, so code that alters phase, selection, focus or
 * menu state ends by calling it.
 */
#include "features/capture/presentation/floating_capture_home_state.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/console_line.h"
#include "core/utils/json_fields.h"
#include "features/capture/domain/floating_window_launch.h"
#include "features/capture/domain/popup_action_result_json.h"
#include "features/capture/presentation/capture_window_engine.h"

#include <algorithm>

namespace korvel {

namespace {

// The download is under way in both phases. Such an item blocks auto-hide, is not evicted from the
// queue and keeps its state when its URL arrives again.
bool isRunningPhase(PopupPhase phase) { return phase == PopupPhase::pending || phase == PopupPhase::resultStarted; }

// applyResult accepts no further result for an item in one of these phases.
bool isTerminal(PopupPhase phase) {
    return phase == PopupPhase::resultCompleted || phase == PopupPhase::resultFailed ||
           phase == PopupPhase::resultAuthRequired;
}

// The return after the switch covers a value outside the enumerators and treats it as a failure,
// which shows the user an outcome.
PopupPhase phaseOf(PopupActionResult::Kind kind) {
    switch (kind) {
    case PopupActionResult::Kind::started:
        return PopupPhase::resultStarted;
    case PopupActionResult::Kind::completed:
        return PopupPhase::resultCompleted;
    case PopupActionResult::Kind::failed:
        return PopupPhase::resultFailed;
    case PopupActionResult::Kind::authRequired:
        return PopupPhase::resultAuthRequired;
    }
    return PopupPhase::resultFailed;
}

// Made outside the coroutines: GCC 12 miscompiles braced JSON inside them.
Json urlArgument(const QString& url) {
    Json argument = Json::object();
    argument["url"] = url.toStdString();
    return argument;
}

Json pathArgument(const QString& path) {
    Json argument = Json::object();
    argument["path"] = path.toStdString();
    return argument;
}

// Without an operation id the key is left out, and no later result can be matched to the item.
Json downloadArgument(const QString& url, const std::optional<QString>& operationId, bool direct) {
    Json argument = urlArgument(url);
    if (operationId)
        argument["operationId"] = operationId->toStdString();
    argument["directDownload"] = direct;
    return argument;
}

Json snoozeArgument(SnoozeDuration duration) {
    Json argument = Json::object();
    argument["duration"] = snoozeDurationName(duration).toStdString();
    return argument;
}

// Picks out the two codes that mean nobody was listening. emitDownload unlocks the item for these,
// while after other errors the request may still have arrived.
bool channelIsGone(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const WindowChannelError& failure) {
        return failure.code() == u"CHANNEL_UNREGISTERED" || failure.code() == u"CHANNEL_NOT_FOUND";
    } catch (...) {
        return false;
    }
}

} // namespace

// The URL comes from "rawUrl" here, while the messages sent to the host use "url". A missing
// "urlType" reads as "video".
PopupPreview PopupPreview::fromJson(const Json& json) {
    PopupPreview preview;
    preview.url = JsonLenient::textOr(json, "rawUrl");
    preview.title = JsonLenient::optionalText(json, "title");
    preview.uploader = JsonLenient::optionalText(json, "uploader");
    preview.thumbnailUrl = JsonLenient::optionalText(json, "thumbnailUrl");
    preview.platform = JsonLenient::textOr(json, "platform");
    preview.urlType = JsonLenient::textOr(json, "urlType", QStringLiteral("video"));
    return preview;
}

// The queue starts with one preview, and eviction spares the newest item, so the selected index
// has an item to point at.
FloatingCaptureHomeState::FloatingCaptureHomeState(PopupPreview initial, std::optional<CaptureOutputSummary> summary,
                                                   Parts parts, QObject* parent)
    : QObject(parent), m_previews{std::move(initial)}, m_outputSummary(std::move(summary)),
      m_parts(std::move(parts)) {
    if (!m_parts.channel || !m_parts.window || !m_parts.clock || !m_parts.timers)
        throw std::invalid_argument("FloatingCaptureHomeState needs its channel, window, clock and timers");
}

FloatingCaptureHomeState::~FloatingCaptureHomeState() { dispose(); }

void FloatingCaptureHomeState::start() {
    // The handler goes in before popupReady is sent, because the host may answer that message with
    // commands straight away.
    m_parts.channel->setHandler([guard = QPointer(this)](QString method, Json argument) -> QCoro::Task<Json> {
        if (!guard)
            return unansweredCommand();
        return guard->handleCommand(std::move(method), std::move(argument));
    });
    scheduleIdleAutoClose(kIdleClose);
    detach(send(QStringLiteral("popupReady"), Json()), this);
}

QCoro::Task<Json> FloatingCaptureHomeState::unansweredCommand() { co_return Json(); }

void FloatingCaptureHomeState::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    // dispose also runs from the destructor, where an escaping exception would end the process.
    try {
        m_parts.channel->clearHandler();
    } catch (const std::exception&) {
        // The engine may already be gone at teardown.
    }
    m_idleTimer.reset();
    m_resultTimer.reset();
    stopCountdown();
}

// Creates a default entry on first use, so call it only to write. itemBlocks and the eviction rule
// treat a missing entry as an item nobody has acted on.
CaptureItemState& FloatingCaptureHomeState::stateOf(const QString& url) {
    return m_itemStates[url];
}

// Returns a shared default for an unknown URL and leaves the map unchanged, so merely reading
// never marks an item as acted on.
const CaptureItemState& FloatingCaptureHomeState::selectedState() const {
    static const CaptureItemState fresh;
    const auto found = m_itemStates.constFind(selected().url);
    return found == m_itemStates.constEnd() ? fresh : *found;
}

// Includes resultStarted, so a download in progress counts as showing a result.
bool FloatingCaptureHomeState::inResultPhase() const {
    const PopupPhase phase = selectedState().phase;
    return phase != PopupPhase::idle && phase != PopupPhase::pending;
}

bool FloatingCaptureHomeState::selectedItemOwnsOperation() const {
    const auto& owner = selectedState().activeOperationUrl;
    return owner && *owner == selected().url;
}

bool FloatingCaptureHomeState::showResultBanner() const { return inResultPhase() && selectedItemOwnsOperation(); }

// Locks the offer buttons from the moment a download is requested until the item goes back to idle
// or its state is dropped.
bool FloatingCaptureHomeState::actionLocked() const {
    return selectedState().phase == PopupPhase::pending || showResultBanner();
}

// A running download blocks auto-hide wherever it sits in the queue. Otherwise the selected item
// never blocks, and another item blocks until it is dismissed or completed. With two untouched
// previews the unselected one has no entry, so the popup stays open.
bool FloatingCaptureHomeState::itemBlocks(int index) const {
    const auto found = m_itemStates.constFind(m_previews.at(index).url);
    if (found != m_itemStates.constEnd() && isRunningPhase(found->phase))
        return true;
    if (index == m_selectedIndex)
        return false;
    return found == m_itemStates.constEnd() || (!found->dismissed && found->phase != PopupPhase::resultCompleted);
}

bool FloatingCaptureHomeState::canAutoHide() const {
    if (m_hiddenLocally || selectedState().notice || m_hovering || m_menuOpen || m_focused)
        return false;
    for (int i = 0; i < m_previews.size(); ++i) {
        if (itemBlocks(i))
            return false;
    }
    return true;
}

// Gives the share of time left, from 1.0 down to 0.0, or nothing when no countdown is set. With 6
// of 8 seconds left it is 0.75.
std::optional<double> FloatingCaptureHomeState::countdownProgress() const {
    if (m_countdownTotal <= Microseconds::zero())
        return std::nullopt;
    // While the pointer is over the popup, the saved remainder is used, so the bar stands still.
    const Microseconds remaining = m_countdownPausedRemaining ? *m_countdownPausedRemaining
                                                              : currentCountdownRemaining();
    return std::clamp(double(remaining.count()) / double(m_countdownTotal.count()), 0.0, 1.0);
}

// Starts over from the current state, so each call grants the full time again. Only an idle or
// completed selection gets a timer; pending, started, failed and sign-in phases stay until
// something else changes them.
void FloatingCaptureHomeState::syncTimers() {
    m_idleTimer.reset();
    m_resultTimer.reset();
    stopCountdown();
    if (canAutoHide()) {
        if (selectedState().phase == PopupPhase::idle)
            scheduleIdleAutoClose(kIdleClose);
        else if (selectedState().phase == PopupPhase::resultCompleted)
            scheduleResultAutoClose(kResultClose);
    }
    Q_EMIT changed();
}

// With no time left it hides at once. When resetVisual is false, the bar goes on from where it was
// paused.
void FloatingCaptureHomeState::scheduleIdleAutoClose(Microseconds duration, bool resetVisual) {
    m_idleTimer.reset();
    if (!canAutoHide() || selectedState().phase != PopupPhase::idle)
        return;
    if (duration <= Microseconds::zero()) {
        stopCountdown();
        detach(hideIdly(), this);
        return;
    }
    // A total of zero means no countdown exists to carry on, so a new one is started.
    if (resetVisual || m_countdownTotal == Microseconds::zero())
        startCountdown(duration);
    else
        resumeCountdown(duration);
    m_idleTimer = m_parts.timers->singleShot(duration, [this] {
        // Tested again when the timer fires, because hiding must suit the state at that moment and
        // not the state when it was scheduled.
        if (m_disposed || selectedState().phase != PopupPhase::idle || !canAutoHide())
            return;
        stopCountdown();
        detach(hideIdly(), this);
    });
}

// Differs from the idle timer in how it ends: hideForResult also marks the item dismissed and
// stops the countdown itself.
void FloatingCaptureHomeState::scheduleResultAutoClose(Microseconds duration, bool resetVisual) {
    m_resultTimer.reset();
    if (!canAutoHide())
        return;
    if (duration <= Microseconds::zero()) {
        detach(hideForResult(), this);
        return;
    }
    if (resetVisual || m_countdownTotal == Microseconds::zero())
        startCountdown(duration);
    else
        resumeCountdown(duration);
    m_resultTimer = m_parts.timers->singleShot(duration, [this] {
        if (m_disposed || selectedState().phase != PopupPhase::resultCompleted || !canAutoHide())
            return;
        detach(hideForResult(), this);
    });
}

// The ticker only asks for a repaint. The time left is worked out from the deadline, so late or
// skipped ticks do not make the bar drift.
void FloatingCaptureHomeState::startCountdown(Microseconds duration) {
    m_countdownTicker.reset();
    m_countdownTotal = duration;
    m_countdownDeadline = m_parts.clock->now() + duration;
    m_countdownPausedRemaining.reset();
    m_countdownTicker = m_parts.timers->periodic(kCountdownTick, [this] {
        if (!m_disposed)
            Q_EMIT changed();
    });
}

// Keeps the old total so the bar does not jump back to full. Paused with 6 of 8 seconds left,
// startCountdown sets the total to 6, and restoring 8 puts the bar at 0.75 again.
void FloatingCaptureHomeState::resumeCountdown(Microseconds duration) {
    const Microseconds total = std::max(m_countdownTotal, duration);
    startCountdown(duration);
    m_countdownTotal = total;
}

void FloatingCaptureHomeState::stopCountdown() {
    m_countdownTicker.reset();
    m_countdownDeadline.reset();
    m_countdownPausedRemaining.reset();
    m_countdownTotal = Microseconds::zero();
}

// Zero without a deadline, and never negative once the deadline has passed.
Microseconds FloatingCaptureHomeState::currentCountdownRemaining() const {
    if (!m_countdownDeadline)
        return Microseconds::zero();
    return std::max(Microseconds::zero(),
                    std::chrono::duration_cast<Microseconds>(*m_countdownDeadline - m_parts.clock->now()));
}

// Hides the window, then tells the host, which would otherwise go on believing the popup is
// visible. The notice goes out even if hiding failed. m_hiddenLocally stays unset, which leaves
// the next show to the host.
QCoro::Task<> FloatingCaptureHomeState::hideIdly() {
    const std::shared_ptr<PopupOwnWindow> window = m_parts.window;
    const std::shared_ptr<CaptureWindowChannel> channel = m_parts.channel;
    co_await caught(window->hide());
    co_await caught(channel->invoke(QStringLiteral("onPopupAutoHidden"), Json()));
}

QCoro::Task<> FloatingCaptureHomeState::hideForResult() {
    // The dismissed mark makes appendQueuePreview drop the old result if the same URL arrives
    // again, so it starts as a fresh offer.
    selectedStateForWrite().dismissed = true;
    stopCountdown();
    Q_EMIT changed();
    co_await hideIdly();
}

// Stops the running timer and saves the time left, which onHoverExit then uses. If no countdown
// was running, the total is zero and nothing is resumed later.
void FloatingCaptureHomeState::onHoverEnter() {
    m_hovering = true;
    m_idleTimer.reset();
    m_countdownPausedRemaining = currentCountdownRemaining();
    if (selectedState().phase == PopupPhase::resultCompleted)
        m_resultTimer.reset();
    m_countdownTicker.reset();
    Q_EMIT changed();
}

void FloatingCaptureHomeState::onHoverExit() {
    // Cleared first, because canAutoHide refuses while it is set. If the paused countdown can't go
    // on, syncTimers decides afresh with the full time.
    m_hovering = false;
    if (!resumePausedAutoCloseIfPossible())
        syncTimers();
    Q_EMIT changed();
}

// Returns false when there is nothing to resume or the state no longer allows hiding, and the
// caller then falls back to syncTimers.
bool FloatingCaptureHomeState::resumePausedAutoCloseIfPossible() {
    if (!m_countdownPausedRemaining || m_countdownTotal <= Microseconds::zero() || !canAutoHide())
        return false;
    const Microseconds remaining = *m_countdownPausedRemaining;
    if (selectedState().phase == PopupPhase::idle) {
        scheduleIdleAutoClose(remaining, false);
        return true;
    }
    if (selectedState().phase == PopupPhase::resultCompleted) {
        scheduleResultAutoClose(remaining, false);
        return true;
    }
    return false;
}

// Gaining focus cancels the countdown. Losing it starts one with the full time, unlike hovering,
// which pauses and resumes.
void FloatingCaptureHomeState::onFocusActivity(bool focused) {
    m_focused = focused;
    syncTimers();
}

void FloatingCaptureHomeState::onMenuActivity(bool open) {
    m_menuOpen = open;
    syncTimers();
}

void FloatingCaptureHomeState::selectQueueItem(int index) {
    // Choosing the same item again returns early, so it does not restart its countdown.
    if (index == m_selectedIndex || index < 0 || index >= m_previews.size())
        return;
    m_selectedIndex = index;
    syncTimers();
}

QCoro::Task<Json> FloatingCaptureHomeState::handleCommand(QString method, Json argument) {
    if (m_disposed)
        co_return Json();
    // This true is the answer the host's waitForAdopted keeps asking for.
    if (method == u"isPopupReady")
        co_return Json(true);
    const std::optional<WindowStep> step = applyCommand(method, argument);
    if (!step)
        co_return Json();
    const std::shared_ptr<PopupOwnWindow> window = m_parts.window;
    // A placement is tested first, because its step also has show set to false and would otherwise
    // be taken for a hide.
    auto stepping = step->avoid ? window->applyPlacement(*step->avoid) : step->show ? window->show() : window->hide();
    // A failed window step is absorbed, so the host sees the command as received once the state
    // has changed.
    co_await caught(std::move(stepping));
    co_return Json();
}

// Changes state without suspending and returns the window step still to be done, or nothing.
// Previews, results and placements that are not JSON objects are ignored.
std::optional<FloatingCaptureHomeState::WindowStep> FloatingCaptureHomeState::applyCommand(const QString& method,
                                                                                            const Json& argument) {
    if (method == u"showPreview" || method == u"pushQueue") {
        if (!argument.is_object())
            return std::nullopt;
        // Cleared before the preview is added, because adding it calls syncTimers, and canAutoHide
        // refuses while the flag is set.
        const bool wasHidden = std::exchange(m_hiddenLocally, false);
        appendQueuePreview(PopupPreview::fromJson(argument));
        // After a hand-off or a close the popup shows itself again; after an
        // auto-close the main window does.
        if (wasHidden)
            return WindowStep{true, std::nullopt};
    } else if (method == u"setOutputSummary") {
        m_outputSummary = CaptureOutputSummary::fromWire(argument);
        Q_EMIT changed();
    } else if (method == u"setActionResult") {
        if (argument.is_object())
            applyResult(argument);
    } else if (method == u"applyPlacement") {
        if (argument.is_object())
            return WindowStep{false, rectanglesFromJson(argument.value("avoidRects", Json()))};
    } else if (method == u"disposeForQuit") {
        // Stops pending auto-closes before the final hide. The object is not disposed by this and
        // still answers commands.
        m_idleTimer.reset();
        m_resultTimer.reset();
        return WindowStep{false, std::nullopt};
    }
    return std::nullopt;
}

// Adds the preview or updates the one with the same URL in its place, then selects it. A
// dismissed, failed or sign-in state is dropped so the item can be offered again, while a running
// download or an undismissed completed result is kept.
void FloatingCaptureHomeState::appendQueuePreview(const PopupPreview& preview) {
    const auto same = std::find_if(m_previews.begin(), m_previews.end(),
                                   [&preview](const PopupPreview& item) { return item.url == preview.url; });
    if (same == m_previews.end()) {
        m_previews.append(preview);
    } else {
        *same = preview;
        const auto state = m_itemStates.constFind(preview.url);
        if (state != m_itemStates.constEnd() && !isRunningPhase(state->phase) &&
            (state->dismissed || state->phase == PopupPhase::resultFailed ||
             state->phase == PopupPhase::resultAuthRequired))
            m_itemStates.remove(preview.url);
    }
    // Removes the first finished or dismissed items until the queue fits. Untouched and running
    // items are never removed, nor is the preview just added, so a queue full of untouched items
    // grows past the limit.
    while (m_previews.size() > kQueueLimit) {
        const auto evictable = std::find_if(m_previews.begin(), m_previews.end(), [&](const PopupPreview& item) {
            if (item.url == preview.url)
                return false;
            const auto state = m_itemStates.constFind(item.url);
            if (state == m_itemStates.constEnd())
                return false;
            return state->phase == PopupPhase::resultCompleted || (state->dismissed && !isRunningPhase(state->phase));
        });
        if (evictable == m_previews.end())
            break;
        // The state goes first, because erasing the preview invalidates the iterator that supplies
        // its URL.
        m_itemStates.remove(evictable->url);
        m_previews.erase(evictable);
    }
    // Searched again because evictions may have shifted the positions. The preview is always
    // found, as it was spared above.
    m_selectedIndex = int(std::find_if(m_previews.begin(), m_previews.end(),
                                       [&preview](const PopupPreview& item) { return item.url == preview.url; }) -
                          m_previews.begin());
    syncTimers();
}

// Finds the item by operation id and, if the result names a source, by URL as well. Results
// without an id, and late or repeated ones, are dropped.
void FloatingCaptureHomeState::applyResult(const Json& argument) {
    const std::optional<PopupActionResult> result = popupActionResultFromJson(argument);
    if (!result || !result->operationId)
        return;
    for (int i = 0; i < m_previews.size(); ++i) {
        const auto state = m_itemStates.constFind(m_previews[i].url);
        if (state == m_itemStates.constEnd() || state->activeOperationId != result->operationId)
            continue;
        if (result->sourceUrl && *result->sourceUrl != m_previews[i].url)
            continue;
        if (isTerminal(state->phase) ||
            (state->phase == PopupPhase::resultStarted && result->kind == PopupActionResult::Kind::started))
            return;
        // Selected first because enterPhase writes to the selected item. This also brings the item
        // with the news into view.
        m_selectedIndex = i;
        enterPhase(phaseOf(result->kind), result);
        return;
    }
}

// Clears the old notice and replaces the result. Only idle forgets the operation, so a late result
// for it no longer matches, while the other phases keep the id for results still to come.
void FloatingCaptureHomeState::enterPhase(PopupPhase phase, std::optional<PopupActionResult> result) {
    CaptureItemState& state = selectedStateForWrite();
    state.notice.reset();
    state.phase = phase;
    state.actionResult = std::move(result);
    if (phase == PopupPhase::idle) {
        state.activeOperationId.reset();
        state.activeOperationUrl.reset();
    }
    syncTimers();
}

QCoro::Task<> FloatingCaptureHomeState::send(QString method, Json argument) {
    const std::shared_ptr<CaptureWindowChannel> channel = m_parts.channel;
    co_await channel->invoke(std::move(method), std::move(argument));
}

// Starts a direct download and stays open for the result. Success here only means the host took
// the message; setActionResult reports how the download itself goes.
QCoro::Task<> FloatingCaptureHomeState::emitDownload() {
    if (actionLocked())
        co_return;
    const Lifetime life(this);
    const QString url = selected().url;
    m_hiddenLocally = false;
    ++m_operationCounter;
    // The counter keeps ids apart when the clock gives the same value twice. The third operation
    // at a count of 5000 gets "5000-3".
    const QString operationId =
        QString::number(m_parts.clock->now().time_since_epoch().count()) + u'-' + QString::number(m_operationCounter);
    CaptureItemState& state = selectedStateForWrite();
    // The id and the pending phase are stored before sending, because a result can arrive before
    // the acknowledgement does.
    state.activeOperationId = operationId;
    state.activeOperationUrl = url;
    enterPhase(PopupPhase::pending);
    const Caught<void> sent = co_await caught(send(QStringLiteral("onDownloadClicked"),
                                                   downloadArgument(url, operationId, true)));
    if (sent.isSuccess())
        co_return;
    consoleLine(QStringLiteral("[FloatingCapture] download request acknowledgement failed: ") +
                errorText(sent.exceptionOrNull()));
    if (!life || m_disposed)
        co_return;
    // Looked up again, as the map may have changed during the wait. If the item is gone, has a
    // newer operation or already has a result, the failed acknowledgement no longer matters.
    const auto current = m_itemStates.find(url);
    if (current == m_itemStates.end() || current->activeOperationId != operationId ||
        current->phase != PopupPhase::pending)
        co_return;
    // Nobody was listening, so the item returns to idle and can be tried again. After any other
    // error it stays pending with its id, and a result that still arrives can be matched.
    if (channelIsGone(sent.exceptionOrNull())) {
        current->phase = PopupPhase::idle;
        current->activeOperationId.reset();
        current->activeOperationUrl.reset();
        current->notice = m_parts.texts.commandNotConfirmed;
    } else {
        current->notice = m_parts.texts.downloadNotConfirmed;
    }
    syncTimers();
}

// Sends one message and returns whether it was acknowledged. The URL is saved first, so a failure
// notice lands on the item that was acted on even if the selection changes during the wait.
QCoro::Task<bool> FloatingCaptureHomeState::handOff(QString method, Json argument) {
    const Lifetime life(this);
    const QString url = selected().url;
    if (!m_disposed) {
        stateOf(url).notice.reset();
        Q_EMIT changed();
    }
    const Caught<void> sent = co_await caught(send(method, std::move(argument)));
    if (sent.isSuccess())
        co_return true;
    if (life && !m_disposed) {
        stateOf(url).notice = m_parts.texts.commandNotConfirmed;
        syncTimers();
    }
    consoleLine(QStringLiteral("[FloatingCapture] ") + method + QStringLiteral(" acknowledgement failed: ") +
                errorText(sent.exceptionOrNull()));
    co_return false;
}

// Used when the user's own action closes the popup. m_hiddenLocally makes the next preview show
// the window from this side, and the dismissed mark stops the item from blocking auto-hide.
QCoro::Task<> FloatingCaptureHomeState::hideLocally() {
    m_hiddenLocally = true;
    selectedStateForWrite().dismissed = true;
    syncTimers();
    const std::shared_ptr<PopupOwnWindow> window = m_parts.window;
    co_await caught(window->hide());
}

// Hides first and sends afterwards. If the message is not acknowledged, the hide is undone and the
// window shown again, so the user sees the notice set by handOff.
QCoro::Task<> FloatingCaptureHomeState::hideThenHandOff(QString method, Json argument) {
    const Lifetime life(this);
    const QString url = selected().url;
    // Read before hideLocally overwrites it, so a failed delivery can restore the earlier value.
    const bool wasDismissed = selectedState().dismissed;
    co_await hideLocally();
    if (!life)
        co_return;
    const bool delivered = co_await handOff(std::move(method), std::move(argument));
    if (delivered || !life || m_disposed)
        co_return;
    m_hiddenLocally = false;
    stateOf(url).dismissed = wasDismissed;
    syncTimers();
    const std::shared_ptr<PopupOwnWindow> window = m_parts.window;
    co_await caught(window->show());
}

QCoro::Task<> FloatingCaptureHomeState::emitMoreOptions() {
    if (actionLocked())
        co_return;
    m_hiddenLocally = true;
    // Sends the same message as a direct download, but without an id and with directDownload
    // false. The item enters no pending phase, and the host treats the click as the end of the
    // offer.
    co_await hideThenHandOff(QStringLiteral("onDownloadClicked"), downloadArgument(selected().url, std::nullopt, false));
}

QCoro::Task<> FloatingCaptureHomeState::emitOpenInApp() {
    if (actionLocked())
        co_return;
    co_await hideThenHandOff(QStringLiteral("onOpenInAppClicked"), urlArgument(selected().url));
}

QCoro::Task<> FloatingCaptureHomeState::emitSnooze(SnoozeDuration duration) {
    if (actionLocked())
        co_return;
    co_await hideThenHandOff(QStringLiteral("onSnoozeSelected"), snoozeArgument(duration));
}

QCoro::Task<> FloatingCaptureHomeState::emitPlayFile() {
    // The actionLocked test would always refuse here, since a completed result is itself locked;
    // the completed kind is the condition instead. The reference is read only before the first
    // suspension.
    const auto& result = selectedState().actionResult;
    if (!result || result->kind != PopupActionResult::Kind::completed)
        co_return;
    co_await hideThenHandOff(QStringLiteral("onPlayFile"), pathArgument(result->savedPath));
}

QCoro::Task<> FloatingCaptureHomeState::emitOpenSavedFolder() {
    const auto& result = selectedState().actionResult;
    if (!result || result->kind != PopupActionResult::Kind::completed)
        co_return;
    co_await hideThenHandOff(QStringLiteral("onOpenSavedFolder"), pathArgument(result->savedPath));
}

QCoro::Task<> FloatingCaptureHomeState::emitOpenInAppFromResult() {
    const CaptureItemState& state = selectedState();
    const std::optional<QString> url =
        state.actionResult && state.actionResult->sourceUrl ? state.actionResult->sourceUrl : state.activeOperationUrl;
    if (!url)
        co_return;
    co_await hideThenHandOff(QStringLiteral("onOpenInAppClicked"), urlArgument(*url));
}

QCoro::Task<> FloatingCaptureHomeState::emitOpenAppFromResult() {
    co_await hideThenHandOff(QStringLiteral("onMenuOpenApp"));
}

QCoro::Task<> FloatingCaptureHomeState::emitOpenMainApp() { co_await hideThenHandOff(QStringLiteral("onMenuOpenApp")); }

// The popup stays open for this one, and so it does for a thumbnail click; a failure only leaves a
// notice.
QCoro::Task<> FloatingCaptureHomeState::emitOpenSettings() {
    co_await handOff(QStringLiteral("onMenuOpenSettings"));
}

QCoro::Task<> FloatingCaptureHomeState::emitThumbnailClick() {
    co_await handOff(QStringLiteral("onThumbnailClicked"), urlArgument(selected().url));
}

QCoro::Task<> FloatingCaptureHomeState::emitDismiss() {
    const Lifetime life(this);
    // Read before hideLocally, while the selection is still the item being closed. It is also true
    // for a completed or failed result on display.
    const bool running = selectedState().phase == PopupPhase::pending || showResultBanner();
    const QString url = selected().url;
    co_await hideLocally();
    if (!life)
        co_return;
    // With a download or result on the item, the host is told only that the popup is hidden.
    // Otherwise it gets a dismissal with the URL. A failed message does not reopen the popup,
    // unlike in hideThenHandOff.
    if (running)
        co_await handOff(QStringLiteral("onPopupAutoHidden"));
    else
        co_await handOff(QStringLiteral("onPopupDismissed"), urlArgument(url));
}

} // namespace korvel
