#pragma once

#include "features/download_list/domain/download_list_helpers.h"
#include "features/download_list/domain/grouped_card_values.h"
#include "features/download_list/presentation/download_card_values.h"

namespace korvel {

// The values a row or card reads beyond the shared row values, one record
// per kind of item: the grid tile's texts, the grouped card's status, stack
// and actions, and the execution rows' texts and pictures.
namespace CardValues {

struct Context {
    DownloadListPalette palette;
    bool compact = false;
    DateTimeText formatDateTime;
    Brand brand = Brand::korvel; // the weight of the cards' titles
};

// `shown` is the download as displayed (queued while it waits for a slot).
DownloadTileValues single(const DownloadEntity& download, const DownloadEntity& shown);
GroupCard group(const GroupedItem& group, bool anyFileMissing, const Context& context);
ExecutionCard execution(const PlaylistExecutionListItem& item, const Context& context);
ExtractionCard extraction(const ExtractionProvisionalItem& item);

} // namespace CardValues

} // namespace korvel
