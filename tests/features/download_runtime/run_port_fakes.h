#pragma once

#include "features/download_runtime/domain/runtime/download_error_reports.h"
#include "features/download_runtime/domain/runtime/download_run_log.h"
#include "features/download_model/domain/services/download_texts.h"
#include "features/download_runtime/domain/runtime/ffmpeg_location.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/domain/runtime/live_start_records.h"
#include "features/download_runtime/domain/runtime/run_settings.h"

#include <QList>
#include <QStringList>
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
    bool qualityFallback = true;

    int slotLimit() const override { return slots; }
    QString postprocessorArguments() const override { return arguments; }
    std::optional<QString> proxyAddress() const override { return proxy; }
    bool qualityFallbackEnabled() const override { return qualityFallback; }
};

inline std::shared_ptr<FixedRunSettings> fixedRunSettings(int slots = 10) {
    auto settings = std::make_shared<FixedRunSettings>();
    settings->slots = slots;
    return settings;
}

// A run log that keeps its lines in a list the test may outlive the run with.
class LinesRunLog final : public DownloadRunLog {
public:
    explicit LinesRunLog(std::shared_ptr<QStringList> lines = std::make_shared<QStringList>())
        : m_lines(std::move(lines)) {}
    void write(LogLevel, const QString& line) const override { *m_lines << line; }

private:
    std::shared_ptr<QStringList> m_lines;
};

// Texts that read as their keys.
class KeyTexts final : public DownloadTexts {
public:
    QString text(const QString& key, const QMap<QString, QString>&) const override { return key; }
};

// Failure reports that keep the code names and the metadata they were
// given, in lists the test may outlive the run with.
class RecordedErrorReports final : public DownloadErrorReports {
public:
    RecordedErrorReports(
        std::shared_ptr<QStringList> codes = std::make_shared<QStringList>(),
        std::shared_ptr<QList<QVariantMap>> metadata = std::make_shared<QList<QVariantMap>>())
        : m_codes(std::move(codes))
        , m_metadata(std::move(metadata)) {}

    void report(const DownloadEntity&, DownloadErrorCode code, const QString&, const QString&,
                const QVariantMap& reported) override {
        *m_codes << toString(code);
        *m_metadata << reported;
    }

private:
    std::shared_ptr<QStringList> m_codes;
    std::shared_ptr<QList<QVariantMap>> m_metadata;
};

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

// Output checks that pass every non-empty file a run leaves: with no ffmpeg
// installed, no container is probed.
inline std::shared_ptr<FileIntegrityService> passingIntegrityChecks() { return integrityChecks(std::nullopt); }

} // namespace korvel::test
