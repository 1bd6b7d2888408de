#pragma once

#include "features/download_list/domain/download_list_item.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

enum class DownloadListKey { escape, down, up, enter, space, other };

// What a key press on the downloads list does.
struct DownloadListKeyDecision {
    enum class Kind {
        ignored,
        clearSelection,
        clearFocus,
        focusIndex,
        openExecution,
        openPlaylist,
        toggleSelection,
        openDownload, // seed the play queue and show it in the right panel
    };
    Kind kind = Kind::ignored;
    int index = -1;
    QString key;                      // playlist key or execution id
    std::optional<DownloadEntity> download;
};

namespace DownloadListKeys {
DownloadListKeyDecision decide(DownloadListKey key, const QList<DownloadListItem>& items,
                               const std::optional<QString>& focusedIdentity, bool hasSelection,
                               bool opensExecutions, bool opensPlaylists);
} // namespace DownloadListKeys

} // namespace korvel
