#pragma once

#include "core/utils/json.h"
#include "features/playback_state/domain/host_player.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <optional>
#include <exception>
#include <stdexcept>

namespace korvel {

// What the picture-in-picture window is started with.
struct DesktopPipLaunchRequest {
    QString sessionId;
    QString sourcePath;
    QString fileName;
    qint64 positionMs = 0;
    bool playing = false;
    double volume = 100;
    double rate = 1;
    bool hardwareDecode = false;
    PipTrack audioTrack;
    PipTrack subtitleTrack;
    // The window's texts in the host's language: backToApp, openPlayer, close, openFailed.
    QMap<QString, QString> labels;

    // The same request at another position; playing, volume and rate as
    // given, the rest unchanged.
    DesktopPipLaunchRequest copyWith(qint64 position, std::optional<bool> playing = std::nullopt,
                                     std::optional<double> volume = std::nullopt,
                                     std::optional<double> rate = std::nullopt) const;
};

// The wire forms. Decoding is strict about kinds: a present value of another
// kind (a real position, a text flag) throws JsonFieldTypeError and no
// partial record is made. Absent and null fields take their defaults.
Json toJson(const DesktopPipLaunchRequest& request);
DesktopPipLaunchRequest desktopPipLaunchRequestFromJson(const Json& json);

// The labels every launch request carries.
QMap<QString, QString> desktopPipLabels();

// The window's playback as it reports it.
struct DesktopPipPlaybackState {
    QString sessionId;
    qint64 positionMs = 0;
    bool playing = false;
    double volume = 100;
    double rate = 1;
    qint64 durationMs = 0;
    bool completed = false;
};

Json toJson(const DesktopPipPlaybackState& state);
DesktopPipPlaybackState desktopPipPlaybackStateFromJson(const Json& json);

// What the picture-in-picture window is created with: its request, and the
// centre of the host window on screen when the host could read its bounds.
struct DesktopPipWindowArguments {
    std::optional<DesktopPipLaunchRequest> playback;
    std::optional<QPointF> hostWindowCenter;
};

inline const QString desktopPipWindowType = QStringLiteral("picture_in_picture");
QString desktopPipWindowArgumentsText(const DesktopPipLaunchRequest& request,
                                      std::optional<QPointF> hostWindowCenter);
// None for a text that is no object of this window type; a "playback" that
// does not decode throws. A centre without "x" or "y" keeps NaN there, for
// the window to fill in from its display.
std::optional<DesktopPipWindowArguments> desktopPipWindowArgumentsFromText(const QString& text);

enum class DesktopPipExitAction { restoreOverlay, openPlayer, close };

// The end of a session: the window's last playback and where it goes next.
struct DesktopPipEvent {
    DesktopPipPlaybackState state;
    DesktopPipExitAction action = DesktopPipExitAction::close;
};

enum class DesktopPipSessionPhase { idle, starting, active, finishing };

QString desktopPipExitMethod(DesktopPipExitAction action);

// The host's one session with the window. Every step checks the session id,
// so a message of an earlier session never changes a later one; each answers
// whether it changed the session.
class DesktopPipSessionCoordinator final {
public:
    DesktopPipSessionPhase phase() const { return m_phase; }
    const std::optional<QString>& sessionId() const { return m_sessionId; }
    const std::optional<DesktopPipPlaybackState>& lastState() const { return m_lastState; }

    bool begin(const QString& sessionId);
    bool markReady(const DesktopPipPlaybackState& state);
    bool update(const DesktopPipPlaybackState& state);
    bool beginFinish(const DesktopPipPlaybackState& state);
    bool cancelStart(const QString& sessionId);
    bool finish(const QString& sessionId);

private:
    bool matches(const DesktopPipPlaybackState& state) const;
    // A matching state in phase `from` becomes the last one, and the phase `to`.
    bool accept(const DesktopPipPlaybackState& state, DesktopPipSessionPhase from, DesktopPipSessionPhase to);

    DesktopPipSessionPhase m_phase = DesktopPipSessionPhase::idle;
    std::optional<QString> m_sessionId;
    std::optional<DesktopPipPlaybackState> m_lastState;
};

// The position a snapshot reports: the end of a completed playback of known
// length, else where the player stands.
qint64 desktopPipSnapshotPosition(bool completed, qint64 durationMs, qint64 positionMs);

// The state a quit hands back: the window's own when it belongs to the
// session, else the last accepted one when that does; none without a session.
std::optional<DesktopPipPlaybackState>
selectDesktopPipQuitState(const std::optional<DesktopPipPlaybackState>& last,
                          const std::optional<DesktopPipPlaybackState>& child,
                          const std::optional<QString>& sessionId);

// Where along a progress bar a press at `x` lies, 0..1; 0 for a width that
// is not a positive finite number.
double desktopPipSeekRatio(double x, double width);

// The work area holding the point (right and bottom edges exclusive), else
// the one whose centre lies nearest, the earlier on a tie; an empty list
// gives the zero rectangle.
QRectF selectDesktopPipDisplayArea(QPointF point, const QList<QRectF>& areas);
// "MM:SS" under an hour, else "HH:MM:SS".
QString desktopPipTimeText(qint64 ms);

inline constexpr QSize desktopPipDefaultSize{400, 225};
// The window's top-left corner 16 px inside the bottom-right corner of `area`.
QPointF desktopPipBottomRightPosition(const QRectF& area);

class TimerSource;

// How the window announces the end of its session: a close is given 3 s and
// goes on whatever the host answers (`declined` hears why); a restore or an
// open-player the host refuses throws, so the window stays as it was.
QCoro::Task<> handOffDesktopPipTerminal(DesktopPipExitAction action,
                                        std::function<QCoro::Task<bool>()> announce,
                                        std::function<void(const QString& reason)> declined,
                                        std::shared_ptr<TimerSource> timers);

// Waits while `present` answers true, at most 750 ms in all, in steps of at
// most 25 ms that `wait` may end early; true when the window went in time.
QCoro::Task<bool>
waitForDesktopPipChildTeardown(std::function<bool()> present,
                               std::function<QCoro::Task<>(std::chrono::milliseconds)> wait);

// The session did not end within the time given to it.
class DesktopPipIdleTimeoutException final : public std::runtime_error {
public:
    explicit DesktopPipIdleTimeoutException(std::chrono::milliseconds duration)
        : std::runtime_error("Desktop PiP did not return to idle")
        , m_duration(duration) {}
    std::chrono::milliseconds duration() const { return m_duration; }

private:
    std::chrono::milliseconds m_duration;
};

// The host asked the window to end while it was still starting.
class DesktopPipStartupCancelledException final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a start of the window failed only because it was cancelled.
bool isDesktopPipStartupCancelled(const std::exception_ptr& failure);

// The picture-in-picture window, a child window with its own player.
class DesktopPipWindow {
public:
    virtual ~DesktopPipWindow() = default;
    // True in every phase but idle.
    virtual bool isActive() const = 0;
    virtual QString createSessionId() = 0;
    // Completes once the window reported ready; throws on failure.
    virtual QCoro::Task<> open(DesktopPipLaunchRequest request) = 0;
    // Cancels a start, or asks the window to hand playback back.
    virtual QCoro::Task<> requestTerminal() = 0;
    virtual void completeTerminal(const QString& sessionId) = 0;
};

} // namespace korvel
