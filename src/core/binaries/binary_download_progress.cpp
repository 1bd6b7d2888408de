#include "core/binaries/binary_download_progress.h"

namespace korvel {

QString toString(BinaryDownloadStatus status)
{
    switch (status) {
    case BinaryDownloadStatus::starting:
        return QStringLiteral("starting");
    case BinaryDownloadStatus::downloading:
        return QStringLiteral("downloading");
    case BinaryDownloadStatus::extracting:
        return QStringLiteral("extracting");
    case BinaryDownloadStatus::completed:
        return QStringLiteral("completed");
    case BinaryDownloadStatus::error:
        return QStringLiteral("error");
    }
    return {};
}

} // namespace korvel
