#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/start_download_request.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QMap>
#include <functional>
#include <variant>

namespace korvel {

// A translated text with named parameters.
using ParameterizedText =
    std::function<QString(const QString& key, const QMap<QString, QString>& parameters)>;
// Free bytes of the volume that holds a path; none when unknown.
using FreeSpaceProbe = std::function<QCoro::Task<std::optional<qint64>>(QString path)>;

// Estimates what a start will occupy and refuses it when the save volume or,
// for yt-dlp, the temporary volume is short. Reserves nothing.
class DiskSpacePreflight final {
public:
    struct Estimate {
        qint64 outputBytes = 0;
        qint64 temporaryBytes = 0;
    };

    DiskSpacePreflight(FreeSpaceProbe freeBytesAt, QString temporaryFolder, ParameterizedText texts,
                       RuntimeLog log = {});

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

    FreeSpaceProbe m_freeBytesAt;
    QString m_temporaryFolder;
    ParameterizedText m_texts;
    RuntimeLog m_log;
};

} // namespace korvel
