#include "features/ytdlp/data/ytdlp/ytdlp_progress_event.h"

namespace korvel {

QString toString(YtDlpDownloadStatus status) {
    switch (status) {
    case YtDlpDownloadStatus::downloading:
        return QStringLiteral("downloading");
    case YtDlpDownloadStatus::merging:
        return QStringLiteral("merging");
    case YtDlpDownloadStatus::remuxing:
        return QStringLiteral("remuxing");
    case YtDlpDownloadStatus::converting:
        return QStringLiteral("converting");
    case YtDlpDownloadStatus::postProcessing:
        return QStringLiteral("postProcessing");
    case YtDlpDownloadStatus::finished:
        return QStringLiteral("finished");
    case YtDlpDownloadStatus::error:
        return QStringLiteral("error");
    }
    return QStringLiteral("downloading");
}

} // namespace korvel
