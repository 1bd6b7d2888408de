#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QMetaType>
#include <QString>

namespace korvel::test {

// A download with the fields the list reads; the rest keeps its defaults.
inline DownloadEntity download(qint64 id, DownloadStatus status = DownloadStatus::completed,
                               const QString& filename = QString())
{
    DownloadEntity d;
    d.id = id;
    d.status = status;
    d.filename = filename.isEmpty() ? QStringLiteral("clip-%1.mp4").arg(id) : filename;
    d.savePath = QStringLiteral("/downloads");
    d.url = QStringLiteral("https://example.com/v/%1").arg(id);
    d.title = QStringLiteral("Clip %1").arg(id);
    return d;
}

inline DownloadEntity inPlaylist(DownloadEntity d, const QString& playlistId, std::optional<qint64> index)
{
    d.playlistId = playlistId;
    d.playlistIndex = index;
    return d;
}

inline DownloadEntity tiktokPart(DownloadEntity d, const QString& post)
{
    d.sourceKind = QStringLiteral("tiktok_post");
    d.sourceSelectionId = post;
    return d;
}

inline DownloadEntity galleryImage(qint64 id, const QString& url, const QString& filename)
{
    DownloadEntity d = download(id, DownloadStatus::completed, filename);
    d.downloadMethod = DownloadMethod::galleryDl;
    d.url = url;
    return d;
}

} // namespace korvel::test

// Declared once for every test of the list, so a unit that holds several of
// them never sees the type used as test data before it is declared.
Q_DECLARE_METATYPE(korvel::DownloadEntity)
