#pragma once

#include "features/download_list/domain/download_list_helpers.h"
#include "features/download_list/domain/download_menu_model.h"
#include "features/download_list/domain/grouped_card_values.h"

#include <QVariantMap>

namespace korvel {

// The values a row or card reads beyond the shared row roles, one map per
// item: the grid card's texts, the grouped card's status, stack and
// actions, and the execution rows' texts and thumbnails.
namespace CardMaps {

struct Context {
    DownloadListPalette palette;
    bool compact = false;
    DateTimeText formatDateTime;
    Brand brand = Brand::korvel; // the weight of the cards' titles
};

// `shown` is the download as displayed (queued while it waits for a slot).
QVariantMap single(const DownloadEntity& download, const DownloadEntity& shown);
QVariantMap group(const GroupedItem& group, bool anyFileMissing, const Context& context);
QVariantMap execution(const PlaylistExecutionListItem& item, const Context& context);
QVariantMap extraction(const ExtractionProvisionalItem& item);

// Menu entries as the card menus read them.
QVariantList menu(const QList<DownloadMenuEntry>& entries);

// The primary action's name as the controller reads it back.
QString primaryActionName(GroupedPrimaryAction action);

} // namespace CardMaps

} // namespace korvel
