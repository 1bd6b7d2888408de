#include "features/download_list/domain/grouped_card_open_action.h"

#include "core/utils/files/file_utils.h"

#include <stdexcept>

namespace korvel {

namespace {

QList<DownloadEntity> filesWhere(const QList<DownloadEntity>& downloads, bool (*test)(const QString&)) {
    QList<DownloadEntity> matching;
    for (const DownloadEntity& d : downloads) {
        if (test(d.filename))
            matching.append(d);
    }
    return matching;
}

// A post opens what it holds best: its videos, else its audio, else its
// images (or everything when no file is an image).
GroupedCardOpenAction openTikTokPost(const QList<DownloadEntity>& downloads) {
    if (QList<DownloadEntity> videos = filesWhere(downloads, &FileUtils::isVideoFile); !videos.isEmpty())
        return OpenVideoQueue{videos.first(), std::move(videos)};
    if (QList<DownloadEntity> audio = filesWhere(downloads, &FileUtils::isAudioFile); !audio.isEmpty())
        return OpenAudioQueue{audio.first(), std::move(audio)};
    QList<DownloadEntity> images = filesWhere(downloads, &FileUtils::isImageFile);
    if (images.isEmpty())
        images = downloads;
    return OpenImageCarousel{images.first(), std::move(images)};
}

} // namespace

GroupedCardOpenAction decideGroupedCardOpenAction(const QList<DownloadEntity>& downloads,
                                                  GroupedItemKind kind) {
    if (downloads.isEmpty())
        throw std::invalid_argument("downloads: Grouped card cannot be opened with an empty download list");
    switch (kind) {
    case GroupedItemKind::imageCarousel:
        return OpenImageCarousel{downloads.first(), downloads};
    case GroupedItemKind::tiktokPost:
        return openTikTokPost(downloads);
    case GroupedItemKind::ytSourcePlaylist:
    case GroupedItemKind::userPlaylist:
    case GroupedItemKind::batch:
        break;
    }
    // A playlist opens as a video queue whatever its members hold.
    return OpenVideoQueue{downloads.first(), downloads};
}

} // namespace korvel
