#pragma once

#include "core/config/brand_config.h"
#include "core/network/state_cell.h"
#include "features/downloads/domain/state/download_filter_state.h"
#include "features/download_list/domain/history/download_history_page.h"

#include <QDateTime>
#include <QSet>
#include <optional>

namespace korvel {

// Where the manager's list comes from is brand data: the paged history in
// the Dunvale brand outside the playlist view and tab, the in-memory
// downloads state everywhere else.
bool managerUsesPagedHistory(Brand brand, bool playlistView);

// The history query of a filter state; `now` is local time.
DownloadHistoryQuery downloadHistoryQueryFor(const FilterState& filter, const QSet<qint64>& watchProgressDownloadIds,
                                             const QDateTime& now);

// The key ("kind:id") of the playlist group open or playing in the download
// manager, or none; a played download's queue is taken from that group.
using ActivePlaylistContext = StateCell<std::optional<QString>>;

} // namespace korvel
