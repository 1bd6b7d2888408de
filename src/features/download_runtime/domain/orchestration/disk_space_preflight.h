#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/start_download_request.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <memory>
#include <variant>

namespace korvel {

class DownloadTexts;
class FreeSpaceProbe;

// Estimates what a start will occupy and refuses it when the save volume or,
// for yt-dlp, the temporary volume is short. Reserves nothing.
class DiskSpacePreflight final {
public:
    struct Estimate {
        qint64 outputBytes = 0;
        qint64 temporaryBytes = 0;
    };

    // The probe and the texts are required: a missing one throws std::invalid_argument naming it.
    DiskSpacePreflight(std::shared_ptr<const FreeSpaceProbe> freeSpace, QString temporaryFolder,
                       std::shared_ptr<const DownloadTexts> texts, RuntimeLog log = {});

    // Fails with the download error "insufficient_disk_space" when short.
    QCoro::Task<Result<std::monostate>> check(const StartDownloadRequest& request) const;

    static bool isPartial(const StartDownloadRequest& request);
    static std::optional<std::chrono::milliseconds>
    requestedDurationForDiskEstimate(const StartDownloadRequest& request);
    static qint64 estimatedMediaBytes(const Quality& quality,
                                      std::optional<std::chrono::milliseconds> requested, bool partial,
                                      std::optional<std::chrono::milliseconds> mediaDuration);
    static Estimate requiredDiskBytesForSelection(const StartDownloadRequest& request);
    // "D:" for a drive, the share root for a network path, else the absolute path.
    static QString diskLocationLabel(const QString& path);
    static std::optional<QString> detectCloudSyncFolder(const QString& savePath);

private:
    QString failureMessage(std::optional<qint64> outputFree, qint64 outputRequired, bool outputShort,
                           const QString& savePath, std::optional<qint64> tempFree, qint64 tempRequired,
                           bool tempShort) const;
    void log(LogLevel level, const QString& line) const;

    std::shared_ptr<const FreeSpaceProbe> m_freeSpace;
    QString m_temporaryFolder;
    std::shared_ptr<const DownloadTexts> m_texts;
    RuntimeLog m_log;
};

} // namespace korvel
