#pragma once

#include "core/utils/async/lifetime.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class Latch;

// Chooses a working hardware H.264 encoder of the installed ffmpeg, or none
// for libx264; one per process, so a failing encoder stays dropped.
class H264HardwareEncoder final {
public:
    static inline const QString kSwitchKey = QStringLiteral("engine_gpu_encode_off");

    struct Environment {
        // The stored "engine_gpu_encode_off" value; none when absent.
        std::function<QCoro::Task<std::optional<bool>>()> loadSwitch;
        std::function<void(bool)> storeSwitch;
    };

    explicit H264HardwareEncoder(Environment environment = {});
    ~H264HardwareEncoder();

    static const QStringList& candidates();
    static QStringList probeArguments(const QString& encoder);

    QCoro::Task<std::optional<QString>> resolve(QString ffmpegPath);
    void recordFailure(const QString& encoder);
    void retire(const QString& encoder);
    void applySwitch(bool value);

private:
    QCoro::Task<> loadSwitch();
    QCoro::Task<bool> canEncode(QString ffmpegPath, QString encoder);

    Environment m_environment;
    QMap<QString, int> m_failures;
    QMap<QString, bool> m_works;
    bool m_switch = false;
    bool m_switchApplied = false;
    bool m_loadStarted = false;
    std::unique_ptr<Latch> m_loaded;
    LifetimeScope m_scope;
};

} // namespace korvel
