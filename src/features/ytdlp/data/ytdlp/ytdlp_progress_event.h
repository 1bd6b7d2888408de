#pragma once

#include "features/ytdlp/domain/ytdlp_exception.h"

#include <QStringList>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>

namespace korvel {

enum class YtDlpDownloadStatus { downloading, merging, remuxing, converting, postProcessing, finished, error };

QString toString(YtDlpDownloadStatus status);

struct YtDlpProgress {
    double percent = std::numeric_limits<double>::quiet_NaN();
    std::optional<qint64> downloadedBytes;
    std::optional<qint64> totalBytes;
    std::optional<double> speed;
    std::optional<std::chrono::seconds> eta;
    YtDlpDownloadStatus status = YtDlpDownloadStatus::downloading;
    // The program's own output stage (publication, packaging) is starting.
    bool startsAppOutput = false;
};

struct YtDlpProgressUpdate {
    YtDlpProgress progress;
};

struct YtDlpDownloadComplete {
    QString outputPath;
    std::optional<int> audioBitrateKbps;
    std::optional<int> height;
    std::optional<int> width;
    bool hasVerifiedMediaCheckpoint = false;
    std::optional<QString> sourceFallbackReason;
    std::optional<QString> playbackOutputContainer;
    std::optional<QString> verifiedPlaybackTarget;
    bool usedHlsFallback = false;
    std::optional<int> actualVideoHeight;
    QStringList youtubeSelectedFormatIdentity;
    std::optional<QString> youtubeEngineRevision;

    // The playback target, only when a verified checkpoint proved it.
    std::optional<QString> verifiedPlaybackOutput() const {
        return hasVerifiedMediaCheckpoint ? verifiedPlaybackTarget : std::nullopt;
    }
};

struct YtDlpDownloadError {
    YtDlpException exception;
};

struct YtDlpDownloadCancelled {};
struct YtDlpDownloadPaused {};
// The application is shutting down.
struct YtDlpDownloadInterrupted {};
struct YtDlpLiveStartupDeferred {};

using YtDlpProgressEvent =
    std::variant<YtDlpProgressUpdate, YtDlpDownloadComplete, YtDlpDownloadError, YtDlpDownloadCancelled,
                 YtDlpDownloadPaused, YtDlpDownloadInterrupted, YtDlpLiveStartupDeferred>;

inline bool isTerminal(const YtDlpProgressEvent& event) {
    return !std::holds_alternative<YtDlpProgressUpdate>(event);
}

} // namespace korvel
