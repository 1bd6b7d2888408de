/*
 * Runs the capture popup from the host side: it opens or adopts a child window, sends it commands
 * over a channel and turns the calls that come back into eventArrived signals. spawn has to
 * succeed before show, showPreview or pushQueue, and after dispose these throw. m_visible is only
 * what the host believes; showPreview uses it to decide whether the window must be placed and
 * shown first, and onCall clears it when the popup reports that it is gone. Several coroutines
 * copy shared pointers into locals and test a Lifetime after co_await, because this object may be
 * destroyed while they are suspended.
 */
#include "features/capture/presentation/desktop_multi_window_floating_window.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/await_within.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/latch.h"
#include "features/capture/domain/floating_window_launch.h"
#include "features/capture/domain/popup_action_result_json.h"
#include "features/capture/presentation/capture_window_engine.h"

#include <stdexcept>

namespace korvel {

namespace {

// Returns the exception and leaves the throw to the caller. stateError("show", "before spawn()")
// reads "DesktopMultiWindowFloatingWindow.show() called before spawn()".
std::logic_error stateError(const char* operation, const char* when) {
    return std::logic_error(std::string("DesktopMultiWindowFloatingWindow.") + operation + "() called " +
                            when);
}

// Events after which the popup has nothing left to show for the user.
bool endsTheOffer(const FloatingWindowEvent& event) {
    // A direct download keeps the popup open, since setActionResult still has to report on it
    // there. A click without that flag ends the offer.
    if (const auto* click = std::get_if<DownloadClicked>(&event))
        return !click->directDownload;
    return std::holds_alternative<PlayFileClicked>(event) ||
           std::holds_alternative<OpenSavedFolderClicked>(event) ||
           std::holds_alternative<OpenInAppClicked>(event) || std::holds_alternative<PopupDismissed>(event) ||
           std::holds_alternative<MenuOpenAppRequested>(event) ||
           std::holds_alternative<SnoozeSelected>(event);
}

// Made outside any coroutine: GCC 12 miscompiles braced JSON lists inside one.
Json placementArgument(const QRectF& avoid) {
    // The single rectangle is wrapped in an array because the popup reads "avoidRects" as a list.
    Json rectangles = Json::array();
    rectangles.push_back(rectangleToJson(avoid));
    Json argument = Json::object();
    argument["avoidRects"] = std::move(rectangles);
    return argument;
}

// A missing summary or rectangle leaves its key out altogether; no null is written in its place.
QString launchTextOf(const VideoPreview& first, const QString& localeCode, const std::optional<Json>& summary,
                     const std::optional<QRectF>& avoid) {
    Json launch = Json::object();
    // This is the mark adoptableWindow looks for later, so both must keep using the same key and
    // constant.
    launch["windowType"] = std::string(kFloatingCaptureWindowType.data(), kFloatingCaptureWindowType.size());
    launch["initialPreview"] = first.toJson();
    launch["localeCode"] = localeCode.toStdString();
    if (summary)
        launch["outputSummary"] = *summary;
    if (avoid)
        launch["avoidRects"] = placementArgument(*avoid)["avoidRects"];
    return QString::fromStdString(launch.dump());
}

// Gives a null reply without touching any window object, for calls that arrive after the host
// object is gone.
QCoro::Task<Json> unanswered() {
    co_return Json();
}

// Owns a share of the latch, so the wait stays valid after a failed spawn resets m_ready. The true
// result lets awaitWithin's caller tell an opened latch from an empty optional, which means the
// limit passed.
QCoro::Task<bool> opened(std::shared_ptr<Latch> latch) {
    co_await latch->wait();
    co_return true;
}

} // namespace

DesktopMultiWindowFloatingWindow::DesktopMultiWindowFloatingWindow(
    std::shared_ptr<CaptureWindowEngine> engine, std::shared_ptr<const CapturePopupSurroundings> surroundings,
    std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers, QObject* parent)
    : FloatingWindow(parent)
    , m_engine(std::move(engine))
    , m_surroundings(std::move(surroundings))
    , m_clock(std::move(clock))
    , m_timers(std::move(timers)) {
    // Checked once here because the other methods dereference these pointers without testing them.
    if (!m_engine || !m_surroundings || !m_clock || !m_timers)
        throw std::invalid_argument(
            "DesktopMultiWindowFloatingWindow needs its engine, sources, clock and timers");
}

DesktopMultiWindowFloatingWindow::~DesktopMultiWindowFloatingWindow() {
    // The channel is shared and may outlive this object, so the handler that captures this is
    // taken off it.
    if (m_channel)
        m_channel->clearHandler();
}

void DesktopMultiWindowFloatingWindow::requireLive(const char* operation) const {
    if (m_disposed)
        throw stateError(operation, "after dispose()");
}

// Tests disposal first. dispose also resets m_window, so the other order would blame a missing
// spawn for a disposed object.
void DesktopMultiWindowFloatingWindow::requireSpawned(const char* operation) const {
    requireLive(operation);
    if (!m_window)
        throw stateError(operation, "before spawn()");
}

// Logs a failure and then throws it on to the caller; callers that can live without the answer
// wrap the call in caught. The exceptions surface when the task is awaited.
QCoro::Task<Json> DesktopMultiWindowFloatingWindow::call(QString method, Json argument) {
    if (!m_channel)
        throw std::logic_error("DesktopMultiWindowFloatingWindow." + method.toStdString() +
                               "() called before spawn()");
    // The local copy keeps the channel alive if dispose or a failed spawn resets m_channel during
    // the wait.
    const std::shared_ptr<CaptureWindowChannel> channel = m_channel;
    Caught<Json> answered = co_await caught(channel->invoke(method, std::move(argument)));
    if (answered.isFailure())
        appLogger().error(QStringLiteral("[FloatingWindow] ") + method + QStringLiteral(" failed"),
                          answered.exceptionOrNull());
    co_return std::move(answered).dataOrThrow();
}

// A failure here counts as having no summary, so a broken summary source can't stop a preview from
// reaching the popup.
std::optional<Json> DesktopMultiWindowFloatingWindow::readOutputSummary() const {
    try {
        return m_surroundings->outputSummary();
    } catch (const std::exception& error) {
        appLogger().warning(QStringLiteral("[FloatingWindow] output summary failed"), error);
        return std::nullopt;
    }
}

// Sends nothing when there is no rectangle to avoid. A failed command is logged by call and
// dropped here, so the popup still shows, just without the new placement.
QCoro::Task<> DesktopMultiWindowFloatingWindow::applyPlacement() {
    const std::optional<QRectF> avoid = m_surroundings->avoidRect();
    if (!avoid)
        co_return;
    co_await caught(call(QStringLiteral("applyPlacement"), placementArgument(*avoid)));
}

// Finds a popup that is already open by the window type in its launch arguments and returns the
// first match. Windows with empty or unparsable arguments are passed over.
std::optional<qint64> DesktopMultiWindowFloatingWindow::adoptableWindow() const {
    for (const CaptureWindowEngine::ChildWindow& window : m_engine->windows()) {
        if (window.argumentText.isEmpty())
            continue;
        const Json arguments = parseJsonLenient(window.argumentText.toUtf8());
        if (arguments.is_discarded())
            continue;
        // The object test must come first, because value() throws on a JSON array or number.
        if (arguments.is_object() &&
            jsonString(arguments.value("windowType", Json())) == kFloatingCaptureWindowType)
            return window.id;
    }
    return std::nullopt;
}

// Does nothing if a window is already held. On failure it puts the object back to its unspawned
// state, so spawn can be called again, and then passes the error on.
QCoro::Task<> DesktopMultiWindowFloatingWindow::spawn(VideoPreview first) {
    requireLive("spawn");
    if (m_window)
        co_return;
    const Lifetime life(this);
    const std::optional<Json> summary = readOutputSummary();
    // Built before first is moved into openOrAdopt below.
    const QString launchText = launchTextOf(first, m_surroundings->localeCode(), summary, m_surroundings->avoidRect());

    const Caught<void> spawned = co_await caught(openOrAdopt(std::move(first), summary, launchText));
    if (!life)
        co_return;
    if (spawned.isSuccess()) {
        appLogger().info(QStringLiteral("[FloatingWindow] spawned: id=") + QString::number(*m_window));
        co_return;
    }
    appLogger().error(QStringLiteral("[FloatingWindow] spawn failed"), spawned.exceptionOrNull());
    // Copied out before the members are reset, since the cleanup still needs them. The id is empty
    // if creating the window was what failed, and then there is nothing to hide.
    const std::optional<qint64> window = m_window;
    const std::shared_ptr<CaptureWindowEngine> engine = m_engine;
    if (m_channel)
        m_channel->clearHandler();
    m_window.reset();
    m_channel.reset();
    m_ready.reset();
    if (window) {
        // From here on only locals are used, so no Lifetime test is needed after this wait.
        const Caught<void> cleaned = co_await caught(engine->hide(*window));
        if (cleaned.isFailure())
            appLogger().warning(QStringLiteral("[FloatingWindow] spawn cleanup failed"),
                                cleaned.exceptionOrNull());
    }
    // The caller gets the error that stopped the spawn; a failed cleanup is only logged.
    std::rethrow_exception(spawned.exceptionOrNull());
}

// A new window gets its first preview and summary through the launch text. An adopted one was
// launched with older arguments, so it is sent both as commands once it answers.
QCoro::Task<> DesktopMultiWindowFloatingWindow::openOrAdopt(VideoPreview first, std::optional<Json> summary,
                                                            QString launchText) {
    const Lifetime life(this);
    const std::shared_ptr<CaptureWindowEngine> engine = m_engine;
    // The latch and the handler must both be in place before the window is created, because
    // popupReady can arrive while create is still suspended.
    m_ready = std::make_shared<Latch>();
    m_channel = engine->channel(kFloatingCaptureChannel);
    // The lambda is not a coroutine itself. It tests the guard, then passes its arguments to one
    // that keeps them in its own frame, so its captures are not read after a suspension.
    m_channel->setHandler([this, guard = QPointer(this)](QString method, Json argument) -> QCoro::Task<Json> {
        if (!guard)
            return unanswered();
        return onCall(std::move(method), std::move(argument));
    });
    const std::optional<qint64> adopted = adoptableWindow();
    if (adopted) {
        m_window = adopted;
    } else {
        const qint64 created = co_await engine->create(launchText, QString(kFloatingCaptureWindowType));
        if (!life)
            co_return;
        m_window = created;
    }
    // With this false, the next showPreview places and shows the window.
    m_visible = false;
    if (adopted) {
        // An adopted window may be on screen, so it is hidden to match m_visible before anything
        // is sent to it.
        co_await engine->hide(*adopted);
        if (!life)
            co_return;
        co_await waitForAdopted();
        if (!life)
            co_return;
        if (summary)
            co_await call(QStringLiteral("setOutputSummary"), *summary);
        if (!life)
            co_return;
        co_await call(QStringLiteral("showPreview"), first.toJson());
        co_return;
    }
    const std::shared_ptr<Latch> ready = m_ready;
    const std::optional<bool> readied = co_await awaitWithin(*m_timers, kReadyLimit, opened(ready));
    if (!readied) {
        // The wait that outlived the limit ends too, not with the process.
        ready->open();
        throw std::runtime_error("The floating capture popup did not become ready");
    }
}

// Asks repeatedly, because an adopted popup may have sent its popupReady long before this handler
// existed. With instant answers, the 3 second limit and the 50 millisecond gap allow about 60
// rounds.
QCoro::Task<> DesktopMultiWindowFloatingWindow::waitForAdopted() {
    const Lifetime life(this);
    const std::shared_ptr<TimerSource> timers = m_timers;
    const Instant started = m_clock->now();
    while (m_clock->now() - started < kReadyLimit) {
        // Each question gets only the time that is left: 2.8 seconds into the 3 second limit it
        // may take 200 milliseconds.
        const auto left = std::chrono::duration_cast<Microseconds>(kReadyLimit - (m_clock->now() - started));
        const Caught<std::optional<Json>> answer =
            co_await caught(awaitWithin(*timers, left, call(QStringLiteral("isPopupReady"))));
        if (!life)
            co_return;
        if (answer.isFailure()) {
            try {
                // Rethrown to sort it by type. A WindowChannelError leads to another round; any
                // other exception leaves the loop and fails the spawn.
                std::rethrow_exception(answer.exceptionOrNull());
            } catch (const WindowChannelError&) {
                // No handler yet: the popup's engine is still starting.
            }
        } else if (!answer.dataOrThrow()) {
            // The question had all the remaining time and got no answer, so another round would
            // have none left.
            throw std::runtime_error("Existing floating capture did not become ready");
        } else if (*answer.dataOrThrow() == Json(true)) {
            co_return;
        }
        co_await timers->delay(kAdoptPollGap);
        if (!life)
            co_return;
    }
    throw std::runtime_error("Existing floating capture did not become ready");
}

QCoro::Task<> DesktopMultiWindowFloatingWindow::show() {
    requireLive("show");
    if (!m_window)
        throw stateError("show", "before spawn()");
    co_await showPlaced();
}

// A hidden popup is placed before it shows.
QCoro::Task<> DesktopMultiWindowFloatingWindow::showPlaced() {
    const Lifetime life(this);
    if (!m_visible) {
        co_await applyPlacement();
        // dispose may have reset m_window during the placement, and it is dereferenced below.
        if (!life || !m_window)
            co_return;
    }
    const std::shared_ptr<CaptureWindowEngine> engine = m_engine;
    co_await engine->show(*m_window);
    if (!life)
        co_return;
    // Set only after show succeeds. If show throws, this stays false and the next showPreview
    // tries again.
    m_visible = true;
}

// Unlike show, this accepts a popup that was never spawned. The flag drops before the wait, so
// even a failed hide makes the next showPreview show the window again.
QCoro::Task<> DesktopMultiWindowFloatingWindow::hide() {
    requireLive("hide");
    m_visible = false;
    if (!m_window)
        co_return;
    const std::shared_ptr<CaptureWindowEngine> engine = m_engine;
    co_await engine->hide(*m_window);
}

// Works in a fixed order: summary, then placing and showing a hidden window, then the preview
// itself. A failed summary is dropped, but a failed show or preview reaches the caller.
QCoro::Task<> DesktopMultiWindowFloatingWindow::showPreview(VideoPreview preview) {
    requireSpawned("showPreview");
    const Lifetime life(this);
    co_await setOutputSummary(readOutputSummary());
    if (!life)
        co_return;
    if (!m_visible) {
        co_await showPlaced();
        if (!life)
            co_return;
    }
    co_await call(QStringLiteral("showPreview"), preview.toJson());
}

// Leaves window visibility alone here. A popup that hid itself through a hand-off shows itself
// when this command arrives.
QCoro::Task<> DesktopMultiWindowFloatingWindow::pushQueue(VideoPreview preview) {
    requireSpawned("pushQueue");
    const Lifetime life(this);
    co_await setOutputSummary(readOutputSummary());
    if (!life)
        co_return;
    co_await call(QStringLiteral("pushQueue"), preview.toJson());
}

// Before spawn the result is quietly lost: call throws for the missing channel and caught absorbs
// it.
QCoro::Task<> DesktopMultiWindowFloatingWindow::setActionResult(PopupActionResult result) {
    requireLive("setActionResult");
    co_await caught(call(QStringLiteral("setActionResult"), popupActionResultToJson(result)));
}

// An empty summary means there is nothing to send; it does not clear the one the popup already
// has.
QCoro::Task<> DesktopMultiWindowFloatingWindow::setOutputSummary(std::optional<Json> summary) {
    if (!summary || !m_window || !m_channel || m_disposed)
        co_return;
    co_await caught(call(QStringLiteral("setOutputSummary"), std::move(*summary)));
}

QCoro::Task<> DesktopMultiWindowFloatingWindow::dispose() {
    if (m_disposed)
        co_return;
    // Set before the first wait, so a second dispose returns at once and calls made meanwhile are
    // refused.
    m_disposed = true;
    const std::shared_ptr<CaptureWindowChannel> channel = m_channel;
    const std::optional<qint64> window = m_window;
    const std::shared_ptr<CaptureWindowEngine> engine = m_engine;
    const std::shared_ptr<TimerSource> timers = m_timers;
    if (window && channel) {
        const Caught<std::optional<Json>> told = co_await caught(
            awaitWithin(*timers, kQuitLimit, channel->invoke(QStringLiteral("disposeForQuit"), nullptr)));
        // An empty optional means the 700 milliseconds ran out. That and a failed call both lead
        // to hiding the window from this side.
        if (told.isFailure() || !told.dataOrThrow()) {
            appLogger().warning(
                QStringLiteral("[FloatingWindow] disposeForQuit IPC did not complete; hiding fallback"));
            const Caught<void> hidden = co_await caught(engine->hide(*window));
            if (hidden.isFailure())
                appLogger().error(QStringLiteral("[FloatingWindow] hide on dispose failed"),
                                  hidden.exceptionOrNull());
        }
    }
    if (channel) {
        // An exception is held back here so that the members below are still reset.
        try {
            channel->clearHandler();
        } catch (const std::exception& error) {
            appLogger().error(QStringLiteral("[FloatingWindow] handler unregister failed"), error);
        }
    }
    m_window.reset();
    m_channel.reset();
    m_visible = false;
}

// Handles popupReady and the auto-hide notice itself and publishes anything else that parses as an
// event. The reply is null in each case, so the popup learns only that the call was received.
QCoro::Task<Json> DesktopMultiWindowFloatingWindow::onCall(QString method, Json argument) {
    if (method == u"popupReady") {
        // m_ready is empty after a failed spawn, and a repeated popupReady finds the latch already
        // open.
        if (m_ready && !m_ready->isOpen())
            m_ready->open();
        co_return Json();
    }
    if (isPopupAutoHiddenMethod(method)) {
        // The popup has already hidden its own window, so only the host's belief needs updating.
        m_visible = false;
        co_return Json();
    }
    try {
        const std::optional<FloatingWindowEvent> event = parseFloatingWindowEvent(method, argument);
        if (!event) {
            appLogger().warning(QStringLiteral("[FloatingWindow] unknown event: ") + method);
            co_return Json();
        }
        if (endsTheOffer(*event)) {
            // Cleared before the signal goes out, so a listener that offers a new preview has the
            // window shown again. The hide is detached so that the popup's reply does not wait for
            // it.
            m_visible = false;
            detach(hideDefensively(), this);
        }
        Q_EMIT eventArrived(*event);
    } catch (const std::exception& error) {
        appLogger().error(QStringLiteral("[FloatingWindow] failed to parse event ") + method, error);
    }
    co_return Json();
}

// Backs up the popup, which normally hides itself before it sends such an event. A failure is
// logged and goes no further.
QCoro::Task<> DesktopMultiWindowFloatingWindow::hideDefensively() {
    if (!m_window || m_disposed)
        co_return;
    const std::shared_ptr<CaptureWindowEngine> engine = m_engine;
    const Caught<void> hidden = co_await caught(engine->hide(*m_window));
    if (hidden.isFailure())
        appLogger().error(QStringLiteral("[FloatingWindow] defensive hide on terminal event failed"),
                          hidden.exceptionOrNull());
}

} // namespace korvel
