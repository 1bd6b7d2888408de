#pragma once

#include "core/config/brand_config.h"
#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/entities/video_info.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// The save folder of a new download: the chosen folder, or, when downloads
// are organised, a brand folder inside it with one sub-folder per platform
// and media kind.
class DownloadPathSuggestionService final {
public:
    explicit DownloadPathSuggestionService(Brand brand);

    // "<brand word> App Downloader".
    QString brandFolder() const;
    static QString suggestSubdirectory(VideoPlatform platform, MediaType mediaKind);
    QString buildOutputPath(const QString& baseFolder, const QString& subfolder, bool organise) const;
    // Creates the folder with its parents; a failure throws
    // AppException::permission naming the folder.
    QCoro::Task<QString> resolveAndCreate(QString baseFolder, QString subfolder, bool organise) const;

private:
    Brand m_brand;
};

} // namespace korvel
