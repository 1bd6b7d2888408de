#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace korvel {

// One file of the library, with the download that produced it if any.
struct LibraryMediaItem {
    QString id;
    QString filename;
    // The folder that holds the file.
    QString path;
    qint64 sizeBytes = 0;
    // "available", "missing", "detached", or "pending" while its download runs.
    QString availability;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<DownloadEntity> download;

    // The download's title when it has one, else the file name without extension.
    QString displayTitle() const;
    // With its dot and lower-cased; "" for a name without one.
    QString fileExtension() const;
    bool isImage() const;
    bool isAudio() const;
    bool isAvailable() const { return availability == QLatin1String("available"); }
    std::optional<QString> formattedDuration() const;
    std::optional<QString> thumbnail() const;
};

// What ffprobe told of one library file; an error entry carries only
// `probeError`.
struct LibraryMediaMetadata {
    QString mediaItemId;
    // "Audio", "Image" or "Video".
    QString mediaType;
    std::optional<QString> container;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> durationMillis;
    std::optional<double> frameRate;
    std::optional<QString> videoCodec;
    std::optional<QString> audioCodec;
    std::optional<qint64> bitrate;
    std::optional<QString> probeError;
    QDateTime probedAt;

    // "1920 x 1080" when both sides are known.
    std::optional<QString> resolution() const;
    bool operator==(const LibraryMediaMetadata&) const = default;
};

// The fixed nodes of the library explorer.
enum class LibrarySystemNode { allFiles, recent, unsorted, playlists };

struct LibraryCollectionSelection {
    QString collectionId;
    bool operator==(const LibraryCollectionSelection&) const = default;
};
struct LibrarySystemSelection {
    LibrarySystemNode node = LibrarySystemNode::allFiles;
    bool operator==(const LibrarySystemSelection&) const = default;
};
// What the explorer has selected: one collection or one fixed node.
using LibraryNodeSelection = std::variant<LibraryCollectionSelection, LibrarySystemSelection>;

enum class LibraryMediaFilter { all, video, audio, image, available, missing };
enum class LibrarySearchScope { currentFolder, allFolders };
// Newest change first; by name; largest first. Ties go by id the same way.
enum class LibrarySort { modifiedNewest, nameAscending, sizeLargest };

// One media list of the explorer: its scope, filter, search and page.
struct LibraryMediaQuery {
    // None: the whole list, `offset` ignored.
    std::optional<int> limit;
    LibrarySort sort = LibrarySort::modifiedNewest;
    std::optional<QString> collectionId;
    // Wins over `collectionId`; an empty list matches nothing.
    std::optional<QStringList> collectionIds;
    LibraryMediaFilter filter = LibraryMediaFilter::all;
    int offset = 0;
    bool recent = false;
    QString search;
    bool unsorted = false;
};

// The explorer's views, each a page of 200 from `offset`.
namespace LibraryMediaViews {
inline constexpr int kPageSize = 200;
LibraryMediaQuery unsorted(LibraryMediaFilter filter, int offset, QString search, LibrarySort sort);
LibraryMediaQuery recent(LibraryMediaFilter filter, int offset, QString search, LibrarySort sort);
LibraryMediaQuery allFiles(LibraryMediaFilter filter, int offset, QString search, LibrarySort sort);
// Filed directly in the collection; no search applies.
LibraryMediaQuery collectionItems(QString collectionId, LibraryMediaFilter filter, int offset, LibrarySort sort);
// Filed in any of the collections (the explorer passes a subtree).
LibraryMediaQuery collectionTreeItems(QStringList collectionIds, LibraryMediaFilter filter, int offset,
                                      QString search, LibrarySort sort);
} // namespace LibraryMediaViews

} // namespace korvel
