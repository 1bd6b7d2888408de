#pragma once

#include "core/platform/clock.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/media_output/domain/media_output_progress.h"
#include "features/media_output/data/media_output_service.h"
#include "support/manual_clock.h"

#include <QCoroTask>
#include <QDir>
#include <QStringList>
#include <memory>

namespace korvel::test {

// The process-wide parts of media output work, fresh for each test.
struct MediaOutputWorld {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<MediaOutputProgress> progress = std::make_shared<MediaOutputProgress>(clock);
    std::shared_ptr<EngineStepStats> stats = std::make_shared<EngineStepStats>();
    std::shared_ptr<H264HardwareEncoder> encoder;
    // Every warning the services of this world logged, in order.
    std::shared_ptr<QStringList> warnings = std::make_shared<QStringList>();

    // Hardware encoding stays off unless a test asks for it.
    explicit MediaOutputWorld(bool hardware = false) {
        H264HardwareEncoder::Environment environment;
        environment.loadSwitch = [hardware]() -> QCoro::Task<std::optional<bool>> { co_return !hardware; };
        encoder = std::make_shared<H264HardwareEncoder>(environment);
    }

    MediaOutputEnvironment environment() const {
        MediaOutputEnvironment environment{clock, timers, progress, encoder, stats};
        environment.warn = [warnings = warnings](const QString& message) { warnings->append(message); };
        return environment;
    }

    std::shared_ptr<MediaOutputService> service(const QString& ffmpeg = QStringLiteral("/usr/bin/ffmpeg"),
                                                const QString& ffprobe = QStringLiteral("/usr/bin/ffprobe"),
                                                MediaOutputServiceOptions options = {}) const {
        return MediaOutputService::create(ffmpeg, ffprobe, environment(), std::move(options));
    }
};

// The scratch folders a media output run leaves in `folder`.
inline QStringList scratchFolders(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".media-output-*")}, QDir::Dirs | QDir::Hidden);
}

} // namespace korvel::test
