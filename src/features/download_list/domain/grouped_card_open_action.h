#pragma once

#include "features/download_list/domain/download_list_item.h"

#include <QList>
#include <variant>

namespace korvel {

// Show `initial` in the image viewer, which swipes through `downloads`.
struct OpenImageCarousel {
    DownloadEntity initial;
    QList<DownloadEntity> downloads;
    bool operator==(const OpenImageCarousel&) const = default;
};

// Play `initial` in the video player with `queue` as the play queue.
struct OpenVideoQueue {
    DownloadEntity initial;
    QList<DownloadEntity> queue;
    bool operator==(const OpenVideoQueue&) const = default;
};

// Play `initial` in the audio player with `queue` as the play queue.
struct OpenAudioQueue {
    DownloadEntity initial;
    QList<DownloadEntity> queue;
    bool operator==(const OpenAudioQueue&) const = default;
};

// The list is never empty and `initial` is its first download, in the order given.
using GroupedCardOpenAction = std::variant<OpenImageCarousel, OpenVideoQueue, OpenAudioQueue>;

// How a grouped card opens its downloads (in display order). Throws
// std::invalid_argument for an empty list: a group always holds a download.
GroupedCardOpenAction decideGroupedCardOpenAction(const QList<DownloadEntity>& downloads,
                                                  GroupedItemKind kind);

} // namespace korvel
