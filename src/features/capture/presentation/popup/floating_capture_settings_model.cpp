/*
 * Backs the floating capture settings card by reading the preferences, the lifecycle, the snooze
 * and the clock at each property read, and by folding their change signals into one. Switching
 * capture and ending a snooze run as detached coroutines, which work on their own copy of the
 * parts so that they can finish after the card is closed. The reset of the cooldowns runs at once
 * within the call. Notices go to the snack bar, if there is one at that moment.
 */
#include "features/capture/presentation/popup/floating_capture_settings_model.h"

#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/capture/presentation/capture_lifecycle_controller.h"
#include "features/capture/presentation/capture_preferences_notifier.h"
#include "features/capture/presentation/capture_service.h"
#include "features/capture/presentation/capture_snooze_stream.h"

namespace korvel {

namespace {

constexpr auto kResetNoticeTime = std::chrono::seconds(2);

// The host may have no snack bar at the time, and the notice is then dropped. The key is
// translated here, so callers pass translation keys and not finished text.
void tell(const std::shared_ptr<SnackBarHost>& notices, AppSnackBar::Kind kind, const QString& key,
          std::optional<std::chrono::milliseconds> duration = std::nullopt) {
    if (AppSnackBar* bar = notices->snackBar())
        bar->show(kind, AppLocalizations::tr(key), {}, {}, duration);
}

} // namespace

FloatingCaptureSettingsModel::FloatingCaptureSettingsModel(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts)) {
    // The checks stand before the connects, which dereference three of these pointers.
    requiredPort(m_parts.preferences, "FloatingCaptureSettingsModel", "CapturePreferencesNotifier");
    requiredPort(m_parts.snooze, "FloatingCaptureSettingsModel", "CaptureSnoozeStream");
    requiredPort(m_parts.lifecycle, "FloatingCaptureSettingsModel", "CaptureLifecycleController");
    requiredPort(m_parts.service, "FloatingCaptureSettingsModel", "CaptureService");
    requiredPort(m_parts.notices, "FloatingCaptureSettingsModel", "SnackBarHost");
    requiredPort(m_parts.clock, "FloatingCaptureSettingsModel", "Clock");
    connect(m_parts.preferences.get(), &StateNotifierBase::stateChanged, this,
            &FloatingCaptureSettingsModel::changed);
    connect(m_parts.lifecycle.get(), &CaptureLifecycleController::runningChanged, this,
            &FloatingCaptureSettingsModel::changed);
    // The flag is set before the signal goes out, because a directly connected listener reads
    // snoozed() and statusText() during the emit and would otherwise still get the service's
    // state.
    connect(m_parts.snooze.get(), &CaptureSnoozeStream::stateChanged, this, [this] {
        m_streamHeard = true;
        Q_EMIT changed();
    });
}

bool FloatingCaptureSettingsModel::enabled() const {
    return m_parts.preferences->state().enabled;
}

bool FloatingCaptureSettingsModel::running() const {
    return m_parts.lifecycle->isRunning();
}

// The snooze is measured against the clock at each call, so one whose end has passed reads as
// false even if the stored state still holds it.
bool FloatingCaptureSettingsModel::snoozed() const {
    const SnoozeState state = m_streamHeard ? m_parts.snooze->state() : m_parts.service->snoozeState();
    return state.isActive(m_parts.clock->now());
}

// A snooze outranks the running state, so a paused popup is not reported as active. A snooze
// without an end gets the text without a time; one ending at five past two in the afternoon, local
// time, fills "time" with "14:05".
QString FloatingCaptureSettingsModel::statusText() const {
    const SnoozeState state = m_streamHeard ? m_parts.snooze->state() : m_parts.service->snoozeState();
    if (state.isActive(m_parts.clock->now())) {
        if (state.duration == SnoozeDuration::untilManuallyResumed || !state.endsAt)
            return AppLocalizations::tr(QStringLiteral("floatingCapture.statusManualSnooze"));
        const QString time = toLocalDateTime(*state.endsAt).toString(QStringLiteral("HH:mm"));
        return AppLocalizations::tr(QStringLiteral("floatingCapture.statusTimedSnooze"), {},
                                    {{QStringLiteral("time"), time}});
    }
    return AppLocalizations::tr(running() ? QStringLiteral("floatingCapture.statusActive")
                                          : QStringLiteral("floatingCapture.statusNotRunning"));
}

QString FloatingCaptureSettingsModel::statusIcon() const {
    if (snoozed())
        return QStringLiteral("snooze");
    return running() ? QStringLiteral("notifications_active") : QStringLiteral("notifications_off");
}

void FloatingCaptureSettingsModel::setEnabled(bool enabled) {
    detach(switchTo(enabled), this);
}

// After the first await the model may be gone, so the code uses the copied parts and asks life
// before it shows a notice. Reading m_parts there instead could touch a destroyed object.
QCoro::Task<> FloatingCaptureSettingsModel::switchTo(bool enabled) {
    const Lifetime life(this);
    const Parts parts = m_parts;
    const bool saved = co_await parts.preferences->setEnabled(enabled);
    // A failed save does not stop the switch: with enabled true the notice appears and start() is
    // still called, so the choice holds for now although it was not stored.
    if (!saved && life)
        tell(parts.notices, AppSnackBar::Error, QStringLiteral("home.preferenceSaveFailed"));
    // The failure is caught as a value and logged, so it does not leave the detached coroutine.
    auto switching = enabled ? parts.lifecycle->start() : parts.lifecycle->pause();
    const Caught<void> switched = co_await caught(std::move(switching));
    if (switched.isFailure())
        appLogger().error(QStringLiteral("[CaptureSettings] toggle action failed"),
                          switched.exceptionOrNull());
}

void FloatingCaptureSettingsModel::resume() {
    detach(resumeNow(), this);
}

// It follows the same pattern as switchTo: copied parts for the work, life for the notice. Success
// says nothing here; the card changes when the stream reports the new state.
QCoro::Task<> FloatingCaptureSettingsModel::resumeNow() {
    const Lifetime life(this);
    const Parts parts = m_parts;
    const Caught<void> resumed = co_await caught(parts.service->resumeFromSnooze());
    if (resumed.isSuccess())
        co_return;
    try {
        // Rethrowing is how the stored exception's type is found. A snooze that could not be saved
        // is told to the user, provided the model still exists, and other errors go to the log
        // whether it does or not.
        std::rethrow_exception(resumed.exceptionOrNull());
    } catch (const SnoozePersistenceException&) {
        if (life)
            tell(parts.notices, AppSnackBar::Error, QStringLiteral("floatingCapture.preferenceSessionOnly"));
    } catch (...) {
        appLogger().error(QStringLiteral("[CaptureSettings] resume failed"), resumed.exceptionOrNull());
    }
}

void FloatingCaptureSettingsModel::resetCooldowns() {
    try {
        m_parts.service->resetCooldowns();
    } catch (const std::exception& error) {
        appLogger().error(QStringLiteral("[CaptureSettings] resetCooldowns failed"), error);
        return;
    }
    // Reached only when the reset did not throw, since the handler above returns.
    tell(m_parts.notices, AppSnackBar::Info, QStringLiteral("floatingCapture.resetCooldownsDone"),
         kResetNoticeTime);
}

} // namespace korvel
