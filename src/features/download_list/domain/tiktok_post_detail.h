#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "features/download_list/domain/download_list_item.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

// "Downloading 1 / Completed 3", or "Completed 4/4" when one status holds
// every output; empty for no downloads.
QString tikTokPostStatusSummary(const DownloadRecords& downloads);

// What the TikTok post detail view derives from its post, in post order.
namespace TikTokPostDetail {

QString title(const GroupedItem& post, const DownloadRecords& ordered);
// "1 MP4 + 2 JPG", extensions in the order they first occur; FILE without one.
QString formatSummary(const DownloadRecords& ordered);
// The first download's collection URL or browser URL that is not empty.
QString sourceUrl(const DownloadRecords& ordered);
// The first completed download: the open-folder target.
std::optional<DownloadEntity> folderTarget(const DownloadRecords& ordered);
// Uploader, format summary and status summary joined by " / ".
QString description(const DownloadRecords& ordered);

enum class SelectAllState { none, some, all };
SelectAllState selectAllState(const QSet<qint64>& postIds, const QSet<qint64>& selection);
// The selection after a press on select-all: the post's ids leave it when
// all were selected, else join it; other ids stay.
QSet<qint64> toggledSelection(const QSet<qint64>& postIds, const QSet<qint64>& selection);

// Photo outputs without a local thumbnail, in the group's own order.
QList<DownloadEntity> photoThumbnailCandidates(const DownloadRecords& downloads);

} // namespace TikTokPostDetail

} // namespace korvel
