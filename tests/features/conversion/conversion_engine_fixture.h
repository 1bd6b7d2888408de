/*
 * Puts together the services of a conversion engine for tests, with ffmpeg at a given path and the
 * support and cache folders under a given root. The gate and the encoder verdicts come from the
 * caller, who thereby decides which engines share them. The queue and run fixtures both build
 * their engines from this.
 */
#pragma once

#include "core/platform/path_service.h"
#include "features/conversion/data/conversion_datasource.h"
#include "features/conversion/data/conversion_events.h"
#include "features/conversion/data/conversion_process_runner.h"
#include "features/conversion/data/conversion_repository_impl.h"
#include "features/conversion/data/hw_encoder_probe.h"

#include <QDir>
#include <QStandardPaths>
#include <memory>

namespace korvel::test {

// Reports an empty path as no ffmpeg at all, so a test can play a machine without one. The path is
// read at each lookup, so setPath counts from the next one on.
class FixedFfmpegLocator final : public ConversionToolLocator {
public:
    explicit FixedFfmpegLocator(QString path)
        : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> ffmpegPath() override {
        co_return m_path.isEmpty() ? std::nullopt : std::optional<QString>(m_path);
    }
    void setPath(QString path) { m_path = std::move(path); }

private:
    QString m_path;
};

// Searches PATH and returns an empty string when there is no ffmpeg, which the locator above then
// reports as missing.
inline QString installedFfmpeg() {
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// The verdicts of the installed ffmpeg, shared by every engine of the test
// program as they are by the whole application.
inline std::shared_ptr<HwEncoderVerdicts> installedFfmpegVerdicts() {
    static const auto verdicts = std::make_shared<HwEncoderVerdicts>();
    return verdicts;
}

// An engine over a given ffmpeg with its private folders under `root`.
inline ConversionDatasourceServices conversionEngineServices(const QString& root, const QString& ffmpeg,
                                                             std::shared_ptr<ProcessWorkAdmissionGate> gate,
                                                             std::shared_ptr<HwEncoderVerdicts> verdicts) {
    ConversionDatasourceServices services;
    services.tools = std::make_shared<FixedFfmpegLocator>(ffmpeg);
    services.starter = std::make_shared<HelperProcessStarter>();
    services.gate = std::move(gate);
    services.paths = std::make_shared<FixedPathService>(QDir(root).filePath(QStringLiteral("support")),
                                                        QDir(root).filePath(QStringLiteral("cache")));
    services.hwVerdicts = std::move(verdicts);
    return services;
}

} // namespace korvel::test
