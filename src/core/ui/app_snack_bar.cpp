/*
 * Holds the one visible toast and decides its repeat count, line limit and time on screen.
 * Ordinary toasts go through show and new progress toasts through progress; both meet in present,
 * which replaces the current toast, numbers it and starts its closing timer. Closing, whether by
 * timer, dismissal or action button, goes through clear. The generation number ties a timer to its
 * toast, and m_progressId says which job, if any, owns the toast on screen.
 */
#include "core/ui/app_snack_bar.h"

#include "core/ui/toast_rules.h"

#include <QJSEngine>
#include <algorithm>

namespace korvel {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds PromptDuration{6'000};
// One hour, counted from the toast's first appearance: updates in place don't restart the timer.
constexpr milliseconds ProgressDuration{3'600'000};
// A finished progress toast stays this long showing its check mark.
constexpr milliseconds CompletedLinger{900};

} // namespace

AppSnackBar::AppSnackBar(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers,
                         QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_timers(std::move(timers)) {}

AppSnackBar::~AppSnackBar() = default;

// The QML engine calls this for the singleton and owns the object returned.
AppSnackBar* AppSnackBar::create(QQmlEngine*, QJSEngine*) {
    return new AppSnackBar(std::make_shared<SystemClock>(), std::make_shared<QtTimerSource>());
}

void AppSnackBar::show(Kind kind, const QString& message, const QString& actionLabel, Action action,
                       std::optional<milliseconds> duration) {
    const Instant now = m_clock->now();
    // Each repeat moves m_lastShown, so the window slides. With 10 s, the same message at 0, 8 and
    // 16 s counts 1, 2, 3, and at 27 s starts again at 1. The kind isn't compared, so the same
    // text shown as info and then as an error is a repeat.
    const bool repeat =
        message == m_lastMessage && m_repeatCount > 0 && now - m_lastShown < ToastRules::RepeatWindow;
    m_repeatCount = repeat ? m_repeatCount + 1 : 1;
    m_lastMessage = message;
    m_lastShown = now;

    ToastData toast;
    toast.kind = kind;
    toast.message = message;
    toast.repeatCount = m_repeatCount;
    toast.hasAction = bool(action);
    toast.actionLabel = toast.hasAction ? actionLabel : QString();
    toast.maxLines = ToastRules::maxLinesFor(message, toast.hasAction);
    // A prompt ignores the caller's duration; other kinds use it when given and the reading time
    // otherwise.
    const milliseconds shownFor =
        kind == Prompt ? PromptDuration : duration.value_or(ToastRules::readingTime(message, kind == Error));
    present(std::move(toast), shownFor, std::move(action));
}

void AppSnackBar::present(ToastData toast, milliseconds duration, Action action) {
    toast.generation = ++m_generation;
    toast.durationMs = int(duration.count());
    // Any other kind of toast ends the job's hold on the screen, so its next progress call
    // presents a new toast.
    if (toast.kind != Progress)
        m_progressId.clear();
    m_current = std::move(toast);
    m_action = std::move(action);
    const int generation = m_generation;
    m_closeTimer = m_timers->singleShot(duration, [this, generation] {
        // Guards against a late timer: if toast 4 has replaced toast 3, the close meant for 3
        // finds another generation and does nothing.
        if (m_current && m_current->generation == generation)
            clear();
    });
    Q_EMIT currentChanged();
}

// The repeat count and last message are kept, so a message dismissed and shown again within the
// window still counts as a repeat. The signal is sent only if a toast was showing.
void AppSnackBar::clear() {
    m_closeTimer.reset();
    m_action = {};
    m_progressId.clear();
    if (!m_current)
        return;
    m_current.reset();
    Q_EMIT currentChanged();
}

AppSnackBar::Action AppSnackBar::wrap(const QJSValue& action) const {
    // An empty Action makes show set hasAction to false and drop the label, so no button appears
    // without something to run.
    if (!action.isCallable())
        return {};
    return [action]() mutable { action.call(); };
}

void AppSnackBar::showFromQml(Kind kind, const QString& message, const QString& actionLabel,
                              const QJSValue& action, int durationMs) {
    show(kind, message, actionLabel, wrap(action),
         durationMs > 0 ? std::optional<milliseconds>(durationMs) : std::nullopt);
}

void AppSnackBar::success(const QString& message, const QString& actionLabel, const QJSValue& action,
                          int durationMs) {
    showFromQml(Success, message, actionLabel, action, durationMs);
}

void AppSnackBar::warning(const QString& message, const QString& actionLabel, const QJSValue& action,
                          int durationMs) {
    showFromQml(Warning, message, actionLabel, action, durationMs);
}

void AppSnackBar::error(const QString& message, const QString& actionLabel, const QJSValue& action,
                        int durationMs) {
    showFromQml(Error, message, actionLabel, action, durationMs);
}

void AppSnackBar::info(const QString& message, const QString& actionLabel, const QJSValue& action,
                       int durationMs) {
    showFromQml(Info, message, actionLabel, action, durationMs);
}

void AppSnackBar::prompt(const QString& message, const QString& actionLabel, const QJSValue& action) {
    showFromQml(Prompt, message, actionLabel, action, 0);
}

void AppSnackBar::progress(const QString& id, const QString& message, double fraction) {
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // Updating in place keeps the generation and the timer. An empty id never matches, so such a
    // call presents a new toast.
    if (m_current && !m_progressId.isEmpty() && m_progressId == id) {
        m_current->message = message;
        m_current->progress = clamped;
        Q_EMIT currentChanged();
        return;
    }
    ToastData toast;
    toast.kind = Progress;
    toast.message = message;
    toast.progress = clamped;
    toast.maxLines = 2;
    present(std::move(toast), ProgressDuration, {});
    m_progressId = id;
}

void AppSnackBar::completeProgress(const QString& id, const QString& message, bool success) {
    // The job's toast may have been dismissed or replaced meanwhile; the outcome is then shown as
    // an ordinary toast.
    if (!m_current || m_progressId.isEmpty() || m_progressId != id) {
        show(success ? Success : Warning, message);
        return;
    }
    m_current->message = message;
    m_current->progress = 1;
    m_current->done = true;
    m_current->succeeded = success;
    // The toast keeps its generation and swaps the hour-long timer for the short one, so it closes
    // soon after showing its result.
    const int generation = m_current->generation;
    m_closeTimer = m_timers->singleShot(CompletedLinger, [this, generation] {
        if (m_current && m_current->generation == generation)
            clear();
    });
    Q_EMIT currentChanged();
}

void AppSnackBar::dismiss() {
    clear();
}

void AppSnackBar::triggerAction() {
    // Taken out first because clear empties m_action. Running it last lets the action show a toast
    // of its own, which a later clear would close.
    Action action = std::move(m_action);
    clear();
    if (action)
        action();
}

void AppSnackBar::dialogOpened() {
    ++m_openDialogs;
    Q_EMIT openDialogsChanged();
}

void AppSnackBar::dialogClosed() {
    // An unmatched close is ignored, so the count can't fall below zero.
    if (m_openDialogs == 0)
        return;
    --m_openDialogs;
    Q_EMIT openDialogsChanged();
}

int AppSnackBar::maxLinesFor(const QString& message, bool hasAction) const {
    return ToastRules::maxLinesFor(message, hasAction);
}

} // namespace korvel
