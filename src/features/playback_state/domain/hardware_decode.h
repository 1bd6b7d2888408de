#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;
class TimerSource;

// How a video controller is set up: the decoder choice given to libmpv
// (none keeps its default), whether output may use the GPU, and the scale.
struct VideoControllerConfiguration {
    std::optional<QString> hwdec;
    bool hardwareAcceleratedOutput = true;
    double scale = 1.0;
    bool operator==(const VideoControllerConfiguration&) const = default;
};

// "auto-safe" only while both decoding and output may use the GPU: a
// software picture cannot take hardware frames.
VideoControllerConfiguration createVideoControllerConfiguration(bool hardwareDecodeEnabled,
                                                                bool outputHardwareAccelerationEnabled);
// The libmpv "hwdec" value of the switch.
QString hwdecValue(bool enabled);

// What switching decoding needs of a live player.
class HwdecTarget {
public:
    virtual ~HwdecTarget() = default;
    // False once disposed.
    virtual bool hasNativePlayer() const = 0;
    virtual QCoro::Task<> setHwdec(QString value) = 0;
};

// Applies the switch to a fresh or reused player before a video opens in
// it. Never fails: a refusal, or no answer within 750 ms, leaves software
// decoding, and a disposed player is skipped.
struct PlayerHardwareDecodeService {
    static constexpr auto applyLimit = std::chrono::milliseconds(750);
    static QCoro::Task<> apply(HwdecTarget& player, bool enabled, TimerSource& timers);
};

// The user's hardware decoding switch, kept under "player.enableHardwareDecode"
// (on while absent).
class HardwareDecodeNotifier final : public StateNotifier<bool> {
    Q_OBJECT
    Q_PROPERTY(bool state READ state NOTIFY stateChanged)
public:
    static const QString key;

    explicit HardwareDecodeNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent = nullptr);

    // The switch moves once the store has taken the value; a refused or
    // failing write leaves it as it was, and a failure reaches the caller.
    QCoro::Task<> set(bool enabled);
    // The same, for a view that does not wait.
    Q_INVOKABLE void change(bool enabled);
    // Back to the default. When the store refuses or fails, the switch shows
    // what the store still holds and the failure reaches the caller.
    QCoro::Task<> reset();

private:
    bool stored() const;

    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel
