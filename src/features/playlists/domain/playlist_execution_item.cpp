/*
 * Converts item states to and from their stored names, and derives an item's state from its
 * downloads. A download status is first translated by itemStateOf; when an item has several
 * downloads, aggregateDownloadState reduces such states to one by a fixed precedence.
 */
#include "features/playlists/domain/playlist_execution_item.h"

#include "core/utils/enum_names.h"

#include <algorithm>

namespace korvel {

namespace {

using ItemState = PlaylistExecutionItemState;

// In declaration order; "awaitingChoice" keeps its member name.
constexpr EnumNameTable<ItemState, 13> kItemStateNames{{"skeleton", "enriching", "extracting", "queued", "downloading",
                                                        "post_processing", "completed", "failed", "needs_attention",
                                                        "awaitingChoice", "missed", "skipped", "cancelled"}};

} // namespace

QString toWireName(PlaylistExecutionItemState state)
{
    return enumName(kItemStateNames, state);
}

// An unknown name therefore becomes a terminal state, so isTerminal reports such an item as ended.
PlaylistExecutionItemState playlistExecutionItemStateFromWire(const QString& name)
{
    return enumFromName(kItemStateNames, name).value_or(ItemState::failed);
}

// An item awaiting a choice is not terminal. A state added to the enum counts as not terminal
// until it is listed here.
bool isTerminal(PlaylistExecutionItemState state)
{
    switch (state) {
    case ItemState::completed:
    case ItemState::failed:
    case ItemState::needsAttention:
    case ItemState::missed:
    case ItemState::skipped:
    case ItemState::cancelled:
        return true;
    default:
        return false;
    }
}

// Several statuses share one item state, so the mapping cannot be reversed: a paused download
// still reads as downloading, and one waiting for the network as queued.
PlaylistExecutionItemState itemStateOf(DownloadStatus status)
{
    switch (status) {
    case DownloadStatus::completed: return ItemState::completed;
    case DownloadStatus::failed: return ItemState::failed;
    case DownloadStatus::cancelled: return ItemState::cancelled;
    case DownloadStatus::downloading:
    case DownloadStatus::paused: return ItemState::downloading;
    case DownloadStatus::postProcessing:
    case DownloadStatus::merging:
    case DownloadStatus::remuxing:
    case DownloadStatus::converting: return ItemState::postProcessing;
    case DownloadStatus::pending:
    case DownloadStatus::queued:
    case DownloadStatus::waitingForNetwork: return ItemState::queued;
    }
    return ItemState::queued;
}

// Unfinished work outranks any ending, and a bad ending outranks success: completed, failed and
// queued together give queued, while completed and failed give failed. The order of the tests is
// that precedence.
PlaylistExecutionItemState aggregateDownloadState(const QList<PlaylistExecutionItemState>& states)
{
    const auto any = [&states](std::initializer_list<ItemState> wanted) {
        return std::any_of(states.cbegin(), states.cend(), [&wanted](ItemState s) {
            return std::find(wanted.begin(), wanted.end(), s) != wanted.end();
        });
    };
    if (any({ItemState::downloading}))
        return ItemState::downloading;
    if (any({ItemState::postProcessing}))
        return ItemState::postProcessing;
    // The stages before the queue are folded into queued, so the result is never extracting,
    // enriching or skeleton.
    if (any({ItemState::queued, ItemState::extracting, ItemState::enriching, ItemState::skeleton}))
        return ItemState::queued;
    if (any({ItemState::needsAttention}))
        return ItemState::needsAttention;
    if (any({ItemState::failed}))
        return ItemState::failed;
    if (any({ItemState::cancelled}))
        return ItemState::cancelled;
    if (any({ItemState::missed}))
        return ItemState::missed;
    // Also true for an empty list, which therefore reads as completed and never reaches first()
    // below. Downloads that were all skipped give completed as well.
    if (std::all_of(states.cbegin(), states.cend(),
                    [](ItemState s) { return s == ItemState::completed || s == ItemState::skipped; }))
        return ItemState::completed;
    // Reached only when awaitingChoice is among the states and any others are completed or
    // skipped, so the list is not empty here.
    return states.first();
}

} // namespace korvel
