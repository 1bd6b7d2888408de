#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "features/capture/domain/capture_output_summary.h"
#include "features/capture/domain/capture_preferences.h"
#include "features/url_intake/domain/popup_action_result.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <memory>
#include <optional>

namespace korvel {

class CaptureWindowChannel;

// One queued capture as the popup shows it; its URL is its identity.
struct PopupPreview {
    QString url;
    std::optional<QString> title;
    std::optional<QString> uploader;
    std::optional<QString> thumbnailUrl;
    QString platform;
    QString urlType = QStringLiteral("video");

    static PopupPreview fromJson(const Json& json);
    bool operator==(const PopupPreview&) const = default;
};

enum class PopupPhase { idle, pending, resultStarted, resultCompleted, resultFailed, resultAuthRequired };

// Where one queued URL's download stands.
struct CaptureItemState {
    PopupPhase phase = PopupPhase::idle;
    std::optional<PopupActionResult> actionResult;
    std::optional<QString> activeOperationId;
    std::optional<QString> activeOperationUrl;
    // Hidden while selected by the user, a hand-off or the result auto-close.
    bool dismissed = false;
    // A hand-off error shown under the item; the popup stays open meanwhile.
    std::optional<QString> notice;
};

// The popup's own window as its engine holds it.
class PopupOwnWindow {
public:
    virtual ~PopupOwnWindow() = default;
    virtual QCoro::Task<> hide() = 0;
    virtual QCoro::Task<> show() = 0;
    // Places the window again away from these rectangles.
    virtual QCoro::Task<> applyPlacement(QList<QRectF> avoid) = 0;
};

// The two hand-off errors in the popup's language.
struct PopupNoticeTexts {
    QString commandNotConfirmed;
    QString downloadNotConfirmed;
};

// The popup's brain: the queue of captured previews with one selected, a
// state per URL, the auto-close timers with their countdown; it answers the
// main window's commands and sends the user's actions back.
class FloatingCaptureHomeState final : public QObject {
    Q_OBJECT
public:
    static constexpr auto kIdleClose = std::chrono::seconds(30);
    static constexpr auto kResultClose = std::chrono::seconds(8);
    static constexpr auto kCountdownTick = std::chrono::milliseconds(100);
    static constexpr int kQueueLimit = 5;

    struct Parts {
        std::shared_ptr<CaptureWindowChannel> channel;
        std::shared_ptr<PopupOwnWindow> window;
        PopupNoticeTexts texts;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
    };

    FloatingCaptureHomeState(PopupPreview initial, std::optional<CaptureOutputSummary> summary, Parts parts,
                             QObject* parent = nullptr);
    ~FloatingCaptureHomeState() override;

    // Registers the command handler, starts the idle timer and says "popupReady".
    void start();
    // The view's teardown.
    void dispose();

    const QList<PopupPreview>& previews() const { return m_previews; }
    int selectedIndex() const { return m_selectedIndex; }
    const PopupPreview& selected() const { return m_previews.at(m_selectedIndex); }
    const CaptureItemState& selectedState() const;
    const std::optional<CaptureOutputSummary>& outputSummary() const { return m_outputSummary; }
    bool inResultPhase() const;
    bool showResultBanner() const;
    bool actionLocked() const;
    bool canAutoHide() const;
    std::optional<double> countdownProgress() const;
    bool hiddenLocally() const { return m_hiddenLocally; }

    QCoro::Task<Json> handleCommand(QString method, Json argument);

    QCoro::Task<> emitDownload();
    QCoro::Task<> emitMoreOptions();
    QCoro::Task<> emitOpenInApp();
    QCoro::Task<> emitSnooze(SnoozeDuration duration);
    QCoro::Task<> emitPlayFile();
    QCoro::Task<> emitOpenSavedFolder();
    QCoro::Task<> emitOpenInAppFromResult();
    QCoro::Task<> emitOpenAppFromResult();
    QCoro::Task<> emitOpenMainApp();
    QCoro::Task<> emitOpenSettings();
    QCoro::Task<> emitThumbnailClick();
    QCoro::Task<> emitDismiss();
    void selectQueueItem(int index);
    void onHoverEnter();
    void onHoverExit();
    void onFocusActivity(bool focused);
    void onMenuActivity(bool open);

Q_SIGNALS:
    // Anything the view shows changed, the countdown's tick included.
    void changed();

private:
    CaptureItemState& stateOf(const QString& url);
    CaptureItemState& selectedStateForWrite() { return stateOf(selected().url); }
    bool selectedItemOwnsOperation() const;
    bool itemBlocks(int index) const;

    void syncTimers();
    void scheduleIdleAutoClose(Microseconds duration, bool resetVisual = true);
    void scheduleResultAutoClose(Microseconds duration, bool resetVisual = true);
    void startCountdown(Microseconds duration);
    void resumeCountdown(Microseconds duration);
    void stopCountdown();
    Microseconds currentCountdownRemaining() const;
    bool resumePausedAutoCloseIfPossible();
    QCoro::Task<> hideIdly();
    QCoro::Task<> hideForResult();

    // What a command asks of the popup's own window: shown again, hidden, or
    // placed away from rectangles.
    struct WindowStep {
        bool show = false;
        std::optional<QList<QRectF>> avoid;
    };
    std::optional<WindowStep> applyCommand(const QString& method, const Json& argument);
    void appendQueuePreview(const PopupPreview& preview);
    void applyResult(const Json& argument);
    void enterPhase(PopupPhase phase, std::optional<PopupActionResult> result = std::nullopt);

    QCoro::Task<bool> handOff(QString method, Json argument = Json());
    QCoro::Task<> hideLocally();
    QCoro::Task<> hideThenHandOff(QString method, Json argument = Json());
    QCoro::Task<> send(QString method, Json argument);
    static QCoro::Task<Json> unansweredCommand();

    QList<PopupPreview> m_previews;
    int m_selectedIndex = 0;
    QHash<QString, CaptureItemState> m_itemStates;
    std::optional<CaptureOutputSummary> m_outputSummary;
    Parts m_parts;
    std::unique_ptr<TimerSource::Handle> m_idleTimer;
    std::unique_ptr<TimerSource::Handle> m_resultTimer;
    std::unique_ptr<TimerSource::Handle> m_countdownTicker;
    std::optional<Instant> m_countdownDeadline;
    std::optional<Microseconds> m_countdownPausedRemaining;
    Microseconds m_countdownTotal{0};
    bool m_hovering = false;
    bool m_menuOpen = false;
    bool m_focused = false;
    bool m_hiddenLocally = false;
    bool m_disposed = false;
    int m_operationCounter = 0;
};

} // namespace korvel
