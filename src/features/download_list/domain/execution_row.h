#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "features/download_list/domain/download_list_item.h"
#include "features/download_list/domain/history/source_execution_item_view.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

namespace ExecutionRows {

struct ExecutionCounts {
    qint64 completed = 0;
    qint64 failed = 0;
    qint64 cancelled = 0;
};

// The status line of an execution's list row.
QString statusText(const PlaylistExecutionSession& session, const ExecutionCounts& counts,
                   const SharedOptional<PlaylistExecutionHistorySummary>& summary);
// "N videos", or audio files or images when every download is one.
QString mediaLabel(const DownloadRecords& downloads, qint64 count);

// What the playlist execution row shows and offers.
struct PlaylistExecutionRowValues {
    ExecutionCounts counts;
    std::optional<qint64> total;
    qint64 mediaCount = 0;
    QString sourceUrl;
    bool unknownPlatform = false;
    QString sourceName;
    std::optional<QString> favicon;
    bool hasFailures = false;
    bool canRetry = false;
    bool canPlay = false;
    bool canOpenFolder = false;
    QString statusText;
    QString mediaLabel;
};
PlaylistExecutionRowValues playlistExecutionRow(const PlaylistExecutionListItem& item);

// The symbol before an item execution's status label.
enum class LiveExecutionIcon { recovering, checkingLive, missed, waitingForLive, downloading };

// What the row of an execution shown as one item shows and offers.
struct SourceExecutionItemRowValues {
    QString title;
    QString platform;
    QString sourceUrl;
    std::optional<QString> thumbnail;
    std::optional<QString> favicon;
    QString statusLabel;
    LiveExecutionIcon statusIcon = LiveExecutionIcon::downloading;
    // The failure title, the recovery warning or the scheduled start; empty for none.
    QString detail;
    bool detailIsError = false;
    QString detailTooltip;
    // The detail column takes no room while the execution waits for a choice.
    bool showsDetailColumn = true;
    bool choosesOptions = false;
    bool canRetry = false;
    bool offersSignIn = false;
    bool canPlay = false;
    bool canOpenFolder = false;
};
// `canRetryExecution` tells whether the host can retry the execution after a
// sign-in; without it no sign-in is offered. `formatDateTime` writes the
// scheduled start in the current locale.
SourceExecutionItemRowValues
sourceExecutionItemRow(const PlaylistExecutionListItem& item, bool canRetryExecution,
                       const std::function<QString(const QDateTime&)>& formatDateTime);

} // namespace ExecutionRows

} // namespace korvel
