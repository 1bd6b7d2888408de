#pragma once

#include "core/media/device_playback_support.h"
#include "core/utils/async/lifetime.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class Latch;
class PlaybackPreferences;

// A hardware decoder of the machine as ffmpeg names it, with its device node.
struct HardwareDecoder {
    QString method;
    QString device;
};

struct VideoDecoders {
    bool av1 = false;
    bool mediaFoundation = false;
    bool vp9 = false;
};

// Measures what the machine can decode (hardware decode through ffmpeg on
// Linux) once per ffmpeg path and keeps the last snapshot in the preferences,
// restored at the next start on the same system. Never throws to callers.
class DevicePlayback final {
public:
    static inline const QString kSwitchKey = QStringLiteral("engine_keep_device_codec_off");
    static inline const QString kLastKey = QStringLiteral("device_playback_last");

    struct Environment {
        std::shared_ptr<PlaybackPreferences> preferences;
        // Hardware decoders whose devices exist here, in order of preference.
        std::function<QList<HardwareDecoder>()> machineDecoders = presentHardwareDecoders;
        // Puts the named sample clip into the folder; gives its path.
        std::function<QCoro::Task<QString>(QString ffmpegPath, QString sampleName, QString folder)>
            provideSample = makeSampleClip;
        QString systemVersion = currentSystemVersion();
        // A folder only this user can enter, where the probes make their samples.
        QString scratchRoot = privateScratchRoot();
    };

    explicit DevicePlayback(Environment environment);
    ~DevicePlayback();

    QCoro::Task<DevicePlaybackSupport> refresh(std::optional<QString> ffmpegPath);
    void applySwitch(bool on);

    const DevicePlaybackSupport& current() const { return m_current; }
    bool measured() const { return m_measured; }
    std::optional<qint64> probeMilliseconds() const { return m_probeMilliseconds; }

    QCoro::Task<VideoDecoders> enumerateVideoDecoders(QString ffmpegPath);

    static QStringList gpuDecodeArguments(const QString& codec, const QString& input,
                                          const HardwareDecoder& decoder);
    static QList<HardwareDecoder> presentHardwareDecoders();
    static QString currentSystemVersion();
    // The session's runtime folder, which only this user can enter.
    static QString privateScratchRoot();
    // Copies "assets/media_probe/<name>" beside the executable when shipped,
    // else encodes a one-frame clip of the stated codec and height with ffmpeg.
    static QCoro::Task<QString> makeSampleClip(QString ffmpegPath, QString sampleName, QString folder);

private:
    QCoro::Task<DevicePlaybackSupport> refreshNow(std::optional<QString> ffmpegPath);
    void loadSwitch();
    std::optional<DevicePlaybackSupport> lastFromPreferences() const;
    QCoro::Task<> measure(QString ffmpegPath);
    QCoro::Task<bool> gpuDecodes(QString ffmpegPath, QString codec, QString sampleName,
                                 HardwareDecoder decoder);
    void store(const DevicePlaybackSupport& snapshot);

    Environment m_env;
    DevicePlaybackSupport m_current;
    bool m_measured = false;
    std::optional<qint64> m_probeMilliseconds;
    bool m_keepDeviceCodecOff = false;
    bool m_switchApplied = false;
    bool m_switchLoaded = false;
    struct GpuResults {
        QString ffmpegPath;
        bool vp9 = false;
        bool av1 = false;
    };
    std::optional<GpuResults> m_gpu;
    std::shared_ptr<Latch> m_inFlight;
    LifetimeScope m_scope;
};

} // namespace korvel
