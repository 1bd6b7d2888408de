#pragma once

#include "core/binaries/binary_type.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>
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

// The remote YouTube attempt policy for a yt-dlp release; none leaves the
// built-in policy in force.
class RemoteYouTubePolicies {
public:
    virtual ~RemoteYouTubePolicies() = default;
    virtual QCoro::Task<std::optional<YouTubeAttemptPolicy>> policyFor(QString ytdlpRelease) const = 0;
};

// One attempt of a download as its recovery records see it.
struct YtDlpRecoveryAttempt {
    qint64 downloadId = 0;
    QString workspace;
    QString saveFolder;
    std::optional<QString> ytdlpVersion;
    // The YouTube attempt and its place in the download's recovery chain;
    // without both, the attempt belongs to no chain.
    std::optional<YouTubeAttempt> attempt;
    std::optional<QString> chainId;
    int processAttemptIndex = 0;
    // The proof-of-origin token plug-in takes part in the attempt.
    bool usesPoTokenProvider = false;
    bool inChain() const { return attempt && chainId; }
};

// The engine's own recoveries of a YouTube transfer refused with HTTP 403.
inline constexpr int kMaxYouTubeHttpRecoveries = 3;

// What a starting attempt continues from.
struct YtDlpRecoveryResume {
    // Fetches exactly the formats of the recorded partial download.
    std::optional<QString> exactFormat;
    // The greatest video height of the recorded partial download.
    std::optional<int> retainedHeight;
    // Which recovery (1 to kMaxYouTubeHttpRecoveries) of a refused transfer this is; 0 for none.
    int httpRecovery = 0;
};

// The recovery records of a download's attempts. The default keeps none.
class YtDlpRecoveryRecords {
public:
    virtual ~YtDlpRecoveryRecords() = default;
    // Puts back what the recorded attempt kept; throws YtDlpException when
    // the recorded state cannot be validated.
    virtual QCoro::Task<YtDlpRecoveryResume> attemptStarting(YtDlpRecoveryAttempt attempt) {
        Q_UNUSED(attempt);
        co_return YtDlpRecoveryResume{};
    }
    // Records a failed attempt of a chain that left partial media; answers
    // the details its failure carries.
    virtual QCoro::Task<QVariantMap> attemptFailed(YtDlpRecoveryAttempt attempt, qint64 partialBytes,
                                                   bool refusedWithHttp403) {
        Q_UNUSED(attempt);
        Q_UNUSED(partialBytes);
        Q_UNUSED(refusedWithHttp403);
        co_return QVariantMap{};
    }
    // The format ids a completed attempt of a chain fetched.
    virtual QCoro::Task<QStringList> selectedFormats(YtDlpRecoveryAttempt attempt) {
        Q_UNUSED(attempt);
        co_return QStringList{};
    }
};

} // namespace korvel
