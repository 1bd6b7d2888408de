#pragma once

#include "features/download_runtime/domain/runtime/ffmpeg_location.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/domain/runtime/live_start_records.h"
#include "features/download_runtime/domain/runtime/run_settings.h"

#include <QList>
#include <memory>
#include <stdexcept>

namespace korvel::test {

// An ffmpeg location that always names the same path, or none.
class FixedFfmpegLocation final : public FfmpegLocation {
public:
    explicit FixedFfmpegLocation(std::optional<QString> path = {})
        : m_path(std::move(path)) {}
    std::optional<QString> ffmpegPath() const override { return m_path; }

private:
    std::optional<QString> m_path;
};

// Settings a test sets field by field; a run reads them as they are then.
class FixedRunSettings final : public RunSettings {
public:
    int slots = 10;
    QString arguments;
    std::optional<QString> proxy;

    int slotLimit() const override { return slots; }
    QString postprocessorArguments() const override { return arguments; }
    std::optional<QString> proxyAddress() const override { return proxy; }
};

inline std::shared_ptr<FixedRunSettings> fixedRunSettings(int slots = 10) {
    auto settings = std::make_shared<FixedRunSettings>();
    settings->slots = slots;
    return settings;
}

// Live-start records that keep what the runs told them: the first
// `failingMarks` starts throw, a deferred start is requeued when `requeues`.
class RecordedLiveStarts final : public LiveStartRecords {
public:
    QList<qint64> started;
    QList<qint64> deferred;
    int failingMarks = 0;
    bool requeues = false;

    QCoro::Task<bool> markStarted(qint64 downloadId) override {
        started << downloadId;
        if (failingMarks > 0) {
            --failingMarks;
            throw std::runtime_error("not recorded");
        }
        co_return true;
    }
    QCoro::Task<bool> requeueDeferred(qint64 downloadId) override {
        deferred << downloadId;
        co_return requeues;
    }
};

// Output checks with a fixed ffmpeg and proxy.
inline std::shared_ptr<FileIntegrityService> integrityChecks(std::optional<QString> ffmpeg,
                                                             std::optional<QString> proxy = {},
                                                             RuntimeLog log = {},
                                                             FileIntegrityService::ProbeRunner runner = {}) {
    auto settings = std::make_shared<FixedRunSettings>();
    settings->proxy = std::move(proxy);
    return std::make_shared<FileIntegrityService>(std::make_shared<FixedFfmpegLocation>(std::move(ffmpeg)),
                                                  std::move(settings), std::move(log), std::move(runner));
}

} // namespace korvel::test
