#pragma once

#include "features/download_list/domain/download_list_item.h"
#include "features/download_list/domain/download_menu_model.h"

#include <QList>
#include <optional>

namespace korvel {

// The actions of an execution's menu; the host carries them out.
enum class PlaylistExecutionAction {
    pause,
    resume,
    retryFailed,
    play,
    openFolder,
    copyUrl,
    openInBrowser,
    cancel,
    removeRecord,
    deleteFilesAndRecord
};
QString toString(PlaylistExecutionAction action); // the value's name
std::optional<PlaylistExecutionAction> playlistExecutionActionFromString(const QString& name);

// The group grid card's menus. Entries are `DownloadMenuEntry` actions named
// after their value ("open", "retryFailed", "cancel", "deleteAll" for a
// group; the `PlaylistExecutionAction` names for an execution).
namespace GroupGridMenus {

// The grouped image card's menu: open and show in folder while every member
// is complete with its file, then copy link and delete all.
QList<DownloadMenuEntry> groupedCardMenu(bool allCompleted, bool anyFileMissing, bool allImages);
QList<DownloadMenuEntry> groupMenu(const GroupedItem& group, int failedCount, bool hasDownloads);

// Fixed when the execution card's button is built.
struct ExecutionMenuFacts {
    bool canRetry = false;
    bool canPlay = false;
    bool hasFolder = false;
    bool single = false; // a single-video card
};
// Retry is offered by the execution's own rule, forced by failed or missed items.
bool canRetryExecution(const PlaylistExecutionSession& execution, int failedCount,
                       const SharedOptional<PlaylistExecutionHistorySummary>& summary);
QList<DownloadMenuEntry> executionMenu(const PlaylistExecutionSession& execution,
                                       const ExecutionMenuFacts& facts);

} // namespace GroupGridMenus

} // namespace korvel
