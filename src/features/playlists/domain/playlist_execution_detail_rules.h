#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/playlists/domain/playlist_execution_item.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// What the execution detail dialog derives from an execution, its items and
// their downloads, free of any view.
namespace PlaylistExecutionDetailRules {

inline constexpr int kDefaultPageSize = 20;
// The page sizes the footer offers.
QList<int> pageSizes();

struct Paging {
    int pageCount = 1;
    // The page asked for, lowered to the last one when it lies beyond.
    int shownPage = 0;
    bool operator==(const Paging&) const = default;
};
// Pages of the execution's resolved total, else its reported total, else none.
Paging paging(const PlaylistExecutionSession& execution, int page, int pageSize);

// The item's download list, then its download column when not among them.
QList<qint64> downloadIdsFor(const PlaylistExecutionItem& item);
// A placeholder whose item has ended badly may be deleted.
bool isPlaceholderDeletable(const PlaylistExecutionItem& item);
// A placeholder offers a retry of its one item.
bool offersItemRetry(const PlaylistExecutionItem& item);
// The item is being looked up.
bool showsItemProgress(const PlaylistExecutionItem& item);

// The status text of a placeholder: a translation key, followed for a
// scheduled live stream by its start in local time.
struct ItemLabel {
    QString key;
    std::optional<Instant> scheduledStartAt;
    bool operator==(const ItemLabel&) const = default;
};
ItemLabel itemLabel(const PlaylistExecutionItem& item);

// The folder an execution waiting for its destination means to create.
QString plannedFolderLabel(const PlaylistExecutionSession& execution);

// The header's second line.
enum class HeaderLineKind { none, controlFailure, organizationWaiting, uploader };
struct HeaderLine {
    HeaderLineKind kind = HeaderLineKind::none;
    qint64 succeeded = 0;
    qint64 failed = 0;
    qint64 count = 0;
    QString uploader;
    bool operator==(const HeaderLine&) const = default;
};
HeaderLine headerLine(const PlaylistExecutionSession& execution, bool organizationRetry);

// How an item with its visible downloads is drawn.
enum class ItemCardKind { placeholder, single, several, tiktokPost };
struct ItemCards {
    ItemCardKind kind = ItemCardKind::placeholder;
    // The post of a TikTok group.
    QString postId;
    bool operator==(const ItemCards&) const = default;
};
ItemCards itemCards(const DownloadRecords& downloads);

} // namespace PlaylistExecutionDetailRules

} // namespace korvel
