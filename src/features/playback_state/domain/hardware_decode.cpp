/*
 * Turns the user's hardware decoding switch into libmpv's "hwdec" value, hands it to a live
 * player, and keeps the shown switch in step with the preference store. The configuration and the
 * apply step share one mapping, so a new controller and a reused player get the same text for the
 * same choice. The notifier writes to the store first and moves its state only afterwards, which
 * keeps the interface from showing a choice that was not kept.
 */
#include "features/playback_state/domain/hardware_decode.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_store.h"

#include "core/utils/async/await_within.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QDebug>
#include <QPointer>
#include <stdexcept>

namespace korvel {

const QString HardwareDecodeNotifier::key = QStringLiteral("player.enableHardwareDecode");

VideoControllerConfiguration createVideoControllerConfiguration(bool hardwareDecodeEnabled,
                                                                bool outputHardwareAccelerationEnabled)
{
    VideoControllerConfiguration configuration;
    // Both flags must hold: decoding on with output acceleration off gives "no", as does decoding
    // off with output on.
    configuration.hwdec = hwdecValue(hardwareDecodeEnabled && outputHardwareAccelerationEnabled);
    configuration.hardwareAcceleratedOutput = outputHardwareAccelerationEnabled;
    return configuration;
}

QString hwdecValue(bool enabled) { return enabled ? QStringLiteral("auto-safe") : QStringLiteral("no"); }

namespace {
// Gives a task without a result the value true, so the time limit in apply can tell a finished
// call from one that ran out of time.
QCoro::Task<bool> applied(QCoro::Task<> setting)
{
    co_await std::move(setting);
    co_return true;
}

QCoro::Task<> removeStoredChoice(std::shared_ptr<PreferenceStore> preferences)
{
    // A refusal, answered as false, becomes an exception here, so reset handles refusing and
    // failing through one path.
    auto removing = preferences->remove(HardwareDecodeNotifier::key);
    if (!co_await std::move(removing))
        throw std::runtime_error("Storage refused the hardware decode reset");
}
} // namespace

QCoro::Task<> PlayerHardwareDecodeService::apply(HwdecTarget& player, bool enabled, TimerSource& timers)
{
    if (!player.hasNativePlayer()) {
        qDebug().noquote() << "[PlayerHwDecode] platform null (web / disposed) — skipping hint";
        co_return;
    }
    const QString value = hwdecValue(enabled);
    QString failure;
    try {
        auto waiting = awaitWithin(timers, applyLimit, applied(player.setHwdec(value)));
        if (!co_await std::move(waiting))
            failure = QStringLiteral("no answer within %1 ms").arg(applyLimit.count());
    } catch (...) {
        // Every exception ends here as log text; opening the video goes on regardless.
        failure = errorText(std::current_exception());
    }
    if (failure.isEmpty())
        qDebug().noquote() << QStringLiteral("[PlayerHwDecode] hwdec=%1 applied (enabled=%2)")
                                  .arg(value, enabled ? QStringLiteral("true") : QStringLiteral("false"));
    else
        qDebug().noquote() << QStringLiteral("[PlayerHwDecode] setProperty failed — falling back to software decode. Error: ") + failure;
}

HardwareDecodeNotifier::HardwareDecodeNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : StateNotifier<bool>(true, parent)
    , m_preferences(std::move(preferences))
{
    setState(stored());
}

bool HardwareDecodeNotifier::stored() const
{
    try {
        return m_preferences->getBool(key).value_or(true);
    } catch (const std::exception&) {
        return true;
    }
}

QCoro::Task<> HardwareDecodeNotifier::set(bool enabled)
{
    // The notifier may be destroyed while the write is pending, so its state is touched only if
    // `life` still holds; the local pointer keeps the store alive meanwhile.
    const Lifetime life(this);
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto writing = preferences->setBool(key, enabled);
    if (co_await std::move(writing) && life)
        setState(enabled);
}

void HardwareDecodeNotifier::change(bool enabled)
{
    detach(set(enabled), this);
}

QCoro::Task<> HardwareDecodeNotifier::reset()
{
    const Lifetime life(this);
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto removing = removeStoredChoice(preferences);
    // The failure is held rather than thrown, because the store has to be reloaded and the switch
    // corrected first; dataOrThrow then passes it on.
    const Caught<void> removed = co_await caught(std::move(removing));
    if (removed.isSuccess()) {
        if (life)
            setState(true);
        co_return;
    }
    auto reloading = preferences->reload();
    co_await std::move(reloading);
    if (life)
        setState(stored());
    removed.dataOrThrow();
}


} // namespace korvel
