#pragma once

#include "core/binaries/binary_type.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class BinaryManager;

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

// The installed ffmpeg, learnt once in the background; asked before the
// registry answers, it is none.
std::function<std::optional<QString>()> learnedFfmpegPath(std::shared_ptr<YtDlpToolRegistry> tools);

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

} // namespace korvel
