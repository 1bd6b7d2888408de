/*
 * Carries a picture-in-picture session between the host and its child window. Launch requests and
 * playback states travel as JSON, with writers and readers here that must agree on field names.
 * The coordinator follows one session from idle through starting, active and finishing back to
 * idle, and refuses messages that come in the wrong phase or for another session. The remaining
 * functions work out positions and texts for the window, announce its end to the host and wait for
 * the child to go away.
 */
#include "features/playback_state/domain/desktop_pip_protocol.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/errors/error_is.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/timer_source.h"
#include "core/services/work_admission/active_work_activity.h"
#include "core/utils/json_fields.h"
#include "features/download_model/domain/entities/domain_errors.h"

#include <QElapsedTimer>
#include <cmath>
#include <limits>

namespace korvel {

using namespace JsonFields;

namespace {

constexpr int edgeInset = 16;
// Applies only to closing; the other exit actions wait for the host without a limit.
constexpr auto closeAnnounceLimit = std::chrono::seconds(3);
constexpr auto teardownLimit = std::chrono::milliseconds(750);
constexpr auto teardownStep = std::chrono::milliseconds(25);

Json jsonText(const QString& value) {
    return toStdString(value);
}

// The fallback replaces the id alone; a missing flag means the id is not a URI.
PipTrack trackFrom(const Json& json, const char* idKey, const char* uriKey, const QString& fallback) {
    PipTrack track;
    track.id = textOr(json, idKey, fallback);
    track.isUri = optionalBool(json, uriKey).value_or(false);
    return track;
}

// Entries whose value is not text are dropped; the others keep their order.
QMap<QString, QString> labelsFrom(const Json& json) {
    QMap<QString, QString> labels;
    const Json* object = optionalObject(json, "labels");
    if (!object)
        return labels;
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (it.value().is_string())
            labels.insert(toQString(it.key()), jsonString(it.value()));
    }
    return labels;
}

} // namespace

QMap<QString, QString> desktopPipLabels() {
    return {{QStringLiteral("backToApp"), AppLocalizations::tr(QStringLiteral("player.pip.backToApp"))},
            {QStringLiteral("openPlayer"), AppLocalizations::tr(QStringLiteral("keyboard.openPlayer"))},
            {QStringLiteral("close"), AppLocalizations::tr(QStringLiteral("common.close"))},
            {QStringLiteral("openFailed"), AppLocalizations::tr(QStringLiteral("player.pip.openFailed"))}};
}

// The position is always replaced, while the other values are kept when none is given.
// `copyWith(5000, std::nullopt, 50)` moves to five seconds at volume 50 and leaves playing and
// rate alone.
DesktopPipLaunchRequest DesktopPipLaunchRequest::copyWith(qint64 position, std::optional<bool> playing_,
                                                          std::optional<double> volume_,
                                                          std::optional<double> rate_) const {
    DesktopPipLaunchRequest copy = *this;
    copy.positionMs = position;
    copy.playing = playing_.value_or(playing);
    copy.volume = volume_.value_or(volume);
    copy.rate = rate_.value_or(rate);
    return copy;
}

// Some keys differ from the member names, such as "filename" and "hardwareDecodeEnabled", and each
// track is flattened into an id and a flag. A key renamed here has to be renamed in the reader
// too, or the reader falls back to its default for it.
Json toJson(const DesktopPipLaunchRequest& request) {
    Json labels = Json::object();
    for (auto it = request.labels.cbegin(); it != request.labels.cend(); ++it)
        labels[toStdString(it.key())] = jsonText(it.value());
    return Json{{"sessionId", jsonText(request.sessionId)},
                {"sourcePath", jsonText(request.sourcePath)},
                {"filename", jsonText(request.fileName)},
                {"positionMs", request.positionMs},
                {"playing", request.playing},
                {"volume", request.volume},
                {"rate", request.rate},
                {"hardwareDecodeEnabled", request.hardwareDecode},
                {"audioTrackId", jsonText(request.audioTrack.id)},
                {"audioTrackIsUri", request.audioTrack.isUri},
                {"subtitleTrackId", jsonText(request.subtitleTrack.id)},
                {"subtitleTrackIsUri", request.subtitleTrack.isUri},
                {"labels", labels}};
}

// Only the outer object is required; absent fields take defaults, so a request with just a source
// path starts paused at 0 with volume 100 and rate 1. Without track ids, audio becomes "auto" and
// subtitles "no".
DesktopPipLaunchRequest desktopPipLaunchRequestFromJson(const Json& json) {
    requireObject(json, QStringLiteral("the desktop PiP request"));
    DesktopPipLaunchRequest request;
    request.sessionId = textOr(json, "sessionId");
    request.sourcePath = textOr(json, "sourcePath");
    request.fileName = textOr(json, "filename");
    request.positionMs = optionalInteger(json, "positionMs").value_or(0);
    request.playing = optionalBool(json, "playing").value_or(false);
    request.volume = optionalNumber(json, "volume").value_or(100);
    request.rate = optionalNumber(json, "rate").value_or(1);
    request.hardwareDecode = optionalBool(json, "hardwareDecodeEnabled").value_or(false);
    request.audioTrack = trackFrom(json, "audioTrackId", "audioTrackIsUri", QStringLiteral("auto"));
    request.subtitleTrack = trackFrom(json, "subtitleTrackId", "subtitleTrackIsUri", QStringLiteral("no"));
    request.labels = labelsFrom(json);
    return request;
}

Json toJson(const DesktopPipPlaybackState& state) {
    return Json{{"sessionId", jsonText(state.sessionId)},
                {"positionMs", state.positionMs},
                {"playing", state.playing},
                {"volume", state.volume},
                {"rate", state.rate},
                {"durationMs", state.durationMs},
                {"completed", state.completed}};
}

DesktopPipPlaybackState desktopPipPlaybackStateFromJson(const Json& json) {
    requireObject(json, QStringLiteral("the desktop PiP state"));
    DesktopPipPlaybackState state;
    state.sessionId = textOr(json, "sessionId");
    state.positionMs = optionalInteger(json, "positionMs").value_or(0);
    state.playing = optionalBool(json, "playing").value_or(false);
    state.volume = optionalNumber(json, "volume").value_or(100);
    state.rate = optionalNumber(json, "rate").value_or(1);
    state.durationMs = optionalInteger(json, "durationMs").value_or(0);
    state.completed = optionalBool(json, "completed").value_or(false);
    return state;
}

QString desktopPipWindowArgumentsText(const DesktopPipLaunchRequest& request,
                                      std::optional<QPointF> hostWindowCenter) {
    Json arguments{{"windowType", jsonText(desktopPipWindowType)}, {"playback", toJson(request)}};
    // Left out altogether when unknown, so the reader can tell no centre from a centre at 0, 0.
    if (hostWindowCenter)
        arguments["hostWindowCenter"] = Json{{"x", hostWindowCenter->x()}, {"y", hostWindowCenter->y()}};
    return toQString(arguments.dump());
}

// None when the text is not a JSON object or names another window type. A missing playback or
// centre does not reject the arguments; that member just stays as constructed.
std::optional<DesktopPipWindowArguments> desktopPipWindowArgumentsFromText(const QString& text) {
    const Json arguments = parseJsonLenient(text.toUtf8());
    if (!arguments.is_object() || JsonLenient::textOr(arguments, "windowType") != desktopPipWindowType)
        return std::nullopt;
    DesktopPipWindowArguments decoded;
    if (const Json* playback = JsonLenient::optionalObject(arguments, "playback"))
        decoded.playback = desktopPipLaunchRequestFromJson(*playback);
    if (const Json* center = JsonLenient::optionalObject(arguments, "hostWindowCenter")) {
        // A centre with an unreadable coordinate gets NaN there, which cannot be mistaken for a
        // real 0. Every comparison with NaN is false, so `selectDesktopPipDisplayArea` would find
        // no area holding such a point and return the first one.
        constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
        decoded.hostWindowCenter = QPointF(JsonLenient::optionalNumber(*center, "x").value_or(unknown),
                                           JsonLenient::optionalNumber(*center, "y").value_or(unknown));
    }
    return decoded;
}

QString desktopPipExitMethod(DesktopPipExitAction action) {
    switch (action) {
    case DesktopPipExitAction::restoreOverlay:
        return QStringLiteral("pipRestore");
    case DesktopPipExitAction::openPlayer:
        return QStringLiteral("pipOpenPlayer");
    case DesktopPipExitAction::close:
        return QStringLiteral("pipClose");
    }
    return {};
}

// With no session running `m_sessionId` is empty and equals no text, so states are refused then as
// well.
bool DesktopPipSessionCoordinator::matches(const DesktopPipPlaybackState& state) const {
    return !state.sessionId.isEmpty() && m_sessionId == state.sessionId;
}

// A new session can start only from idle, so the previous one must have gone through `finish`. The
// last state is cleared so that nothing of an earlier session shows up in this one.
bool DesktopPipSessionCoordinator::begin(const QString& sessionId) {
    if (m_phase != DesktopPipSessionPhase::idle || sessionId.isEmpty())
        return false;
    m_sessionId = sessionId;
    m_lastState.reset();
    m_phase = DesktopPipSessionPhase::starting;
    return true;
}

// Phase and session are both checked before anything is written, so a refused message leaves the
// coordinator untouched. A late report from an earlier session fails the id check even when the
// phase fits.
bool DesktopPipSessionCoordinator::accept(const DesktopPipPlaybackState& state, DesktopPipSessionPhase from,
                                          DesktopPipSessionPhase to) {
    if (m_phase != from || !matches(state))
        return false;
    m_lastState = state;
    m_phase = to;
    return true;
}

bool DesktopPipSessionCoordinator::markReady(const DesktopPipPlaybackState& state) {
    return accept(state, DesktopPipSessionPhase::starting, DesktopPipSessionPhase::active);
}

// Stays in the active phase and only replaces the last state.
bool DesktopPipSessionCoordinator::update(const DesktopPipPlaybackState& state) {
    return accept(state, DesktopPipSessionPhase::active, DesktopPipSessionPhase::active);
}

bool DesktopPipSessionCoordinator::beginFinish(const DesktopPipPlaybackState& state) {
    return accept(state, DesktopPipSessionPhase::active, DesktopPipSessionPhase::finishing);
}

// Goes to finishing without a playback state, as none has been accepted yet. A ready message that
// arrives afterwards is refused, because `markReady` needs the starting phase.
bool DesktopPipSessionCoordinator::cancelStart(const QString& sessionId) {
    if (m_phase != DesktopPipSessionPhase::starting || sessionId.isEmpty() || m_sessionId != sessionId)
        return false;
    m_phase = DesktopPipSessionPhase::finishing;
    return true;
}

// Accepted in any phase as long as the id is that of the current session. A second call for the
// same session returns false, since the first one cleared the id.
bool DesktopPipSessionCoordinator::finish(const QString& sessionId) {
    if (m_sessionId != sessionId)
        return false;
    m_phase = DesktopPipSessionPhase::idle;
    m_sessionId.reset();
    m_lastState.reset();
    return true;
}

// The last reported position can fall short of the end: completed at 59800 of 60000 gives 60000.
// With a duration of 0 the reported position is kept.
qint64 desktopPipSnapshotPosition(bool completed, qint64 durationMs, qint64 positionMs) {
    return completed && durationMs > 0 ? durationMs : positionMs;
}

// The child's own answer wins over the last state the host holds. Each counts only if it belongs
// to the given session, so a mismatched child answer falls through to `last`.
std::optional<DesktopPipPlaybackState>
selectDesktopPipQuitState(const std::optional<DesktopPipPlaybackState>& last,
                          const std::optional<DesktopPipPlaybackState>& child,
                          const std::optional<QString>& sessionId) {
    if (!sessionId)
        return std::nullopt;
    if (child && child->sessionId == *sessionId)
        return child;
    if (last && last->sessionId == *sessionId)
        return last;
    return std::nullopt;
}

// At x 150 of width 300 the ratio is 0.5; positions left or right of the bar give 0 or 1. The
// width check comes first, as an item not laid out yet has width 0 and would divide by zero.
double desktopPipSeekRatio(double x, double width) {
    if (!std::isfinite(width) || width <= 0)
        return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

QRectF selectDesktopPipDisplayArea(QPointF point, const QList<QRectF>& areas) {
    if (areas.isEmpty())
        return {};
    for (const QRectF& area : areas) {
        // The right and bottom edges are exclusive, so with areas 0 to 1920 and 1920 to 3840 side
        // by side, x 1920 belongs to the second alone.
        if (area.left() <= point.x() && point.x() < area.right() && area.top() <= point.y() &&
            point.y() < area.bottom())
            return area;
    }
    // The point lies in no area, so the one with the nearest centre is taken. Squared distances
    // order the same as real ones, and on a tie the earlier area stays.
    const QRectF* nearest = &areas.first();
    double best = std::numeric_limits<double>::infinity();
    for (const QRectF& area : areas) {
        const QPointF d = area.center() - point;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance < best) {
            best = distance;
            nearest = &area;
        }
    }
    return *nearest;
}

// Part seconds are cut off and negative times count as 0: 65000 gives "01:05", 59999 gives "00:59"
// and 3661000 gives "01:01:01". Hours appear only from 3600 seconds on.
QString desktopPipTimeText(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString tail = two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
    return seconds >= 3600 ? two(seconds / 3600) + QLatin1Char(':') + tail : tail;
}

// `QRectF::right()` and `bottom()` are the true edges, with no one-pixel correction as `QRect`
// would need. The area's own offset is included, so this also holds for a second display.
QPointF desktopPipBottomRightPosition(const QRectF& area) {
    return {area.right() - desktopPipDefaultSize.width() - edgeInset,
            area.bottom() - desktopPipDefaultSize.height() - edgeInset};
}

QCoro::Task<> handOffDesktopPipTerminal(DesktopPipExitAction action,
                                        std::function<QCoro::Task<bool>()> announce,
                                        std::function<void(const QString& reason)> declined,
                                        std::shared_ptr<TimerSource> timers) {
    const bool closing = action == DesktopPipExitAction::close;
    // `runCatching` wraps the call itself, so a throw from `announce` ends up in the result as
    // well.
    auto announcing = runCatching<bool>([&] {
        return closing ? withTimeLimit(announce(), closeAnnounceLimit, timers) : announce();
    });
    const Caught<bool> announced = co_await std::move(announcing);
    if (announced.dataOrNull().value_or(false))
        co_return;
    // Reached when the host returned false or the announcement failed. For restoring or opening
    // the player this is an error, and the original exception is passed on if there is one.
    const std::exception_ptr failure = announced.exceptionOrNull();
    if (!closing) {
        if (failure)
            std::rethrow_exception(failure);
        throw StateError(QStringLiteral("Host rejected desktop PiP terminal action: ") +
                         desktopPipExitMethod(action));
    }
    // A close goes on whatever the host says.
    declined(failure ? errorText(failure) : QStringLiteral("host returned false"));
}

// True once `present` reports the child gone, at once if it already is; false when the limit runs
// out first. Presence is asked again after the last wait, before giving up.
QCoro::Task<bool>
waitForDesktopPipChildTeardown(std::function<bool()> present,
                               std::function<QCoro::Task<>(std::chrono::milliseconds)> wait) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    while (present()) {
        const auto remaining = teardownLimit - std::chrono::milliseconds(stopwatch.elapsed());
        if (remaining <= std::chrono::milliseconds::zero())
            co_return false;
        // Waits are cut to the time left: at 740 ms the next one lasts 10 ms instead of 25, so the
        // polling does not aim past the limit.
        auto waiting = wait(std::min(remaining, teardownStep));
        co_await std::move(waiting);
    }
    co_return true;
}

// Lets a caller tell a start the host cancelled from one that really failed.
bool isDesktopPipStartupCancelled(const std::exception_ptr& failure)
{
    return errorIs<DesktopPipStartupCancelledException>(failure);
}

} // namespace korvel
