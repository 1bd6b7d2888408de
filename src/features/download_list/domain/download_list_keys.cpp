/*
 * Turns a key press on the list into a decision for the caller to carry out, without changing any
 * state itself. The focused identity is first resolved to a position. Escape and the arrows are
 * settled before a focused item is required, and the remaining keys act on that item.
 */
#include "features/download_list/domain/download_list_keys.h"

#include <algorithm>

namespace korvel::DownloadListKeys {

DownloadListKeyDecision decide(DownloadListKey key, const QList<DownloadListItem>& items,
                               const std::optional<QString>& focusedIdentity, bool hasSelection,
                               bool opensExecutions, bool opensPlaylists) {
    using Kind = DownloadListKeyDecision::Kind;
    DownloadListKeyDecision decision;
    // Stays -1 when nothing is focused or the focused item has left the list.
    int position = -1;
    if (focusedIdentity) {
        for (int i = 0; i < items.size(); ++i) {
            if (DownloadListItems::identity(items[i]) == *focusedIdentity) {
                position = i;
                break;
            }
        }
    }
    if (key == DownloadListKey::escape) {
        decision.kind = hasSelection ? Kind::clearSelection : Kind::clearFocus;
        return decision;
    }
    if ((key == DownloadListKey::down || key == DownloadListKey::up) && !items.isEmpty()) {
        decision.kind = Kind::focusIndex;
        const int step = key == DownloadListKey::down ? 1 : -1;
        // The focus stops at the ends instead of wrapping: in a list of 5, down from index 4 stays
        // at 4. Without a focused item, both arrows go to index 0.
        decision.index = position < 0 ? 0 : std::clamp(position + step, 0, int(items.size()) - 1);
        return decision;
    }
    if (position < 0)
        return decision;
    const DownloadListItem& item = items[position];
    if (key == DownloadListKey::enter) {
        if (const auto* execution = itemIf<PlaylistExecutionListItem>(item); execution && opensExecutions) {
            decision.kind = Kind::openExecution;
            decision.key = execution->session->id;
            return decision;
        }
        // When the matching opener is unavailable, Enter falls through and opens the item's first
        // download.
        if (const auto playlist = DownloadListItems::playlistKey(item); playlist && opensPlaylists) {
            decision.kind = Kind::openPlaylist;
            decision.key = *playlist;
            return decision;
        }
    }
    const QList<DownloadEntity> downloads = DownloadListItems::downloadsFor(item);
    // An extraction item has no downloads, so Enter and space are ignored on it.
    if (downloads.isEmpty())
        return decision;
    if (key == DownloadListKey::space) {
        if (std::holds_alternative<SingleItem>(item)) {
            decision.kind = Kind::toggleSelection;
            decision.download = downloads.first();
        }
        return decision;
    }
    if (key == DownloadListKey::enter) {
        decision.kind = Kind::openDownload;
        decision.download = downloads.first();
    }
    return decision;
}

} // namespace korvel::DownloadListKeys
