#pragma once

#include "features/download_list/domain/download_list_item.h"

#include <QString>
#include <optional>

namespace korvel {

// What the grid cards show: the single download's compact metadata, and the
// counts, title, thumbnail and metadata line of a group or execution card.
namespace GridCards {

// The title of a single download's card: its trimmed title, else its file
// name without extension.
QString downloadTitle(const DownloadEntity& download);
// Extension, quality and transfer (or size) joined by "  ·  ".
QString downloadMetadata(const DownloadEntity& download);

// "downloads.retrying" with the running HTTP 403 recovery attempt of an
// active download and its limit of 3; empty otherwise.
QString recoveryLabel(const DownloadEntity& download, std::optional<int> attempt);

// The metadata line of a URL still being extracted: the trimmed uploader and
// the phase joined by " · ", or the phase alone when the uploader is blank.
QString provisionalMetadata(const std::optional<QString>& uploader, ExtractionProvisionalPhase phase);

// A group card has a group; an execution card an execution with the
// downloads the list knows and its summary.
struct GroupGridInput {
    const GroupedItem* group = nullptr;
    const PlaylistExecutionSession* execution = nullptr;
    QList<DownloadEntity> downloads;
    SharedOptional<PlaylistExecutionHistorySummary> executionSummary;
};

struct GroupGridValues {
    QString identity;
    QString title;
    QString kindIcon;
    bool singleVideo = false;
    qint64 totalCount = 0;
    qint64 completedCount = 0;
    qint64 activeCount = 0;
    qint64 failedCount = 0;
    qint64 processedCount = 0;
    double progress = 0;
    QString sourceUrl;
    QString sourcePlatform;
    std::optional<QString> favicon; // only for an unknown platform
    std::optional<QString> thumbnail;
    std::optional<QString> remoteThumbnail;
    QString metadata;
    // A single-video card's status, and whether it reports a failure.
    QString statusText;
    bool statusIsError = false;
};
GroupGridValues groupGridCard(const GroupGridInput& input);

} // namespace GridCards

} // namespace korvel
