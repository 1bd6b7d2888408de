#pragma once

#include "core/binaries/binary_type.h"
#include "features/downloads/data/ytdlp/ytdlp_error_type.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class BinaryManager;
struct YtDlpDownloadRequest;

// Where the managed tools are and which version is installed.
class YtDlpToolRegistry {
public:
    virtual ~YtDlpToolRegistry() = default;
    virtual QCoro::Task<std::optional<QString>> binaryPath(BinaryType type) = 0;
    virtual QCoro::Task<std::optional<QString>> version(BinaryType type) = 0;
    // Asks for the tool to be installed again; true when it was.
    virtual QCoro::Task<bool> repair(BinaryType type) = 0;
};

// The registry over the application's tool manager.
std::shared_ptr<YtDlpToolRegistry> toolRegistryOver(std::shared_ptr<BinaryManager> manager);

// Packages what yt-dlp produced before it is published (the media output
// service). The default publishes the output as yt-dlp left it.
class YtDlpMediaOutput {
public:
    virtual ~YtDlpMediaOutput() = default;
    // The file to publish in place of `produced` (inside `workspace`).
    virtual QCoro::Task<QString> prepare(QString produced, QString workspace, const YtDlpDownloadRequest& request) {
        Q_UNUSED(workspace);
        Q_UNUSED(request);
        co_return produced;
    }
};

// A permit to write media output; held while the run's output is finished.
class YtDlpOutputPermit {
public:
    virtual ~YtDlpOutputPermit() = default;
};

// The work admission gate. The default admits every run at once.
class YtDlpWorkAdmission {
public:
    virtual ~YtDlpWorkAdmission() = default;
    virtual QCoro::Task<std::unique_ptr<YtDlpOutputPermit>> acquireOutputPermit(qint64 downloadId) {
        Q_UNUSED(downloadId);
        co_return std::make_unique<YtDlpOutputPermit>();
    }
};

// The orchestration's classifier of failure lines; none leaves the engine's
// own classification.
class YtDlpFailureClassifier {
public:
    virtual ~YtDlpFailureClassifier() = default;
    virtual std::optional<YtDlpErrorType> classify(const QString& failureLine) const {
        Q_UNUSED(failureLine);
        return std::nullopt;
    }
};

// The recovery records of a download's attempts. The default keeps none.
class YtDlpRecoveryRecords {
public:
    virtual ~YtDlpRecoveryRecords() = default;
    virtual QCoro::Task<> attemptStarting(qint64 downloadId, QString workspace) {
        Q_UNUSED(downloadId);
        Q_UNUSED(workspace);
        co_return;
    }
    virtual QCoro::Task<> attemptEnded(qint64 downloadId, QString workspace, bool succeeded) {
        Q_UNUSED(downloadId);
        Q_UNUSED(workspace);
        Q_UNUSED(succeeded);
        co_return;
    }
};

// The circuit breaker's question before each extraction. The default allows.
class YtDlpRequestBreaker {
public:
    virtual ~YtDlpRequestBreaker() = default;
    virtual bool isRequestAllowed(const QString& url) const {
        Q_UNUSED(url);
        return true;
    }
};

} // namespace korvel
