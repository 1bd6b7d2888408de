#pragma once

#include "features/download_list/domain/download_item_key.h"
#include "features/download_list/domain/history/download_history_execution_projection.h"
#include "features/download_list/domain/history/download_history_page.h"
#include "features/download_list/domain/shared_optional.h"
#include "features/download_list/domain/shared_record.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/entities/playlist_execution_session.h"
#include "features/downloads/presentation/downloads_state.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace korvel {

enum class GroupedItemKind { ytSourcePlaylist, batch, tiktokPost, imageCarousel, userPlaylist };
QString toString(GroupedItemKind kind); // the value's name

enum class ExtractionProvisionalPhase { resolving, extracting, handoff };

// One download, one row or card.
struct SingleItem {
    SharedRecord<DownloadEntity> download;
    bool operator==(const SingleItem&) const = default;
};

// Several downloads shown as one grouped row or card. Builders always give it
// at least one download; readers of `first` check anyway.
struct GroupedItem {
    QList<DownloadEntity> downloads;
    std::optional<QString> title;
    QString groupId;
    GroupedItemKind kind = GroupedItemKind::ytSourcePlaylist;
    SharedOptional<PlaylistSession> session;
    SharedOptional<DownloadHistoryEntrySummary> historySummary;
    SharedOptional<DownloadHistoryEntry> historyEntry;

    bool operator==(const GroupedItem&) const = default;

    const DownloadEntity* first() const { return downloads.isEmpty() ? nullptr : &downloads.first(); }
    int count() const;
    int expectedCount() const;
    int preparationProcessedCount() const;
    int failedCount() const;
    int processedCount() const;
    DownloadStatus aggregateStatus() const;
};

// The batch or playlist run the downloads state is running.
struct PlaylistSessionItem {
    PlaylistSession session;
    QList<DownloadEntity> downloads;
    bool operator==(const PlaylistSessionItem&) const = default;

    QString groupId() const;
    GroupedItemKind kind() const;
    // The group a running batch or playlist is shown as.
    GroupedItem asGroup() const;
};

// A URL still being resolved or extracted, without a download row yet.
struct ExtractionProvisionalItem {
    QString url;
    std::optional<QString> title;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
    ExtractionProvisionalPhase phase = ExtractionProvisionalPhase::resolving;
    bool operator==(const ExtractionProvisionalItem&) const = default;
};

// One durable playlist, channel or source execution.
struct PlaylistExecutionListItem {
    SharedRecord<PlaylistExecutionSession> session;
    QList<DownloadEntity> downloads;
    SharedOptional<PlaylistExecutionHistorySummary> summary;
    bool operator==(const PlaylistExecutionListItem&) const = default;
};

// An item kind that lists hold rarely, kept behind a pointer: a list item
// is then the size of a single download's, whatever the largest kind holds,
// and a list of a million downloads does not pay for the rare kinds' fields
// in every row. Copies share the value; a change to one copies it first.
template <class T> class ItemBox {
public:
    ItemBox(T value) : m_value(std::make_shared<T>(std::move(value))) {}

    const T& get() const { return *m_value; }
    operator const T&() const { return *m_value; }
    // The value to change, no longer shared with any copy.
    T& edit() {
        if (m_value.use_count() > 1)
            m_value = std::make_shared<T>(*m_value);
        return *m_value;
    }

    bool operator==(const ItemBox& other) const { return m_value == other.m_value || *m_value == *other.m_value; }

private:
    std::shared_ptr<T> m_value;
};

using DownloadListItem = std::variant<SingleItem, ItemBox<GroupedItem>, ItemBox<PlaylistSessionItem>,
                                      ItemBox<ExtractionProvisionalItem>, ItemBox<PlaylistExecutionListItem>>;

// The item's value when it is of kind `T`, or none; `std::get_if` read through the box.
template <class T> const T* itemIf(const DownloadListItem& item) {
    if constexpr (std::is_same_v<T, SingleItem>) {
        return std::get_if<SingleItem>(&item);
    } else {
        const ItemBox<T>* box = std::get_if<ItemBox<T>>(&item);
        return box ? &box->get() : nullptr;
    }
}
// The same, to change: a boxed value shared with a copy is copied first.
template <class T> T* itemIf(DownloadListItem& item) {
    if constexpr (std::is_same_v<T, SingleItem>) {
        return std::get_if<SingleItem>(&item);
    } else {
        ItemBox<T>* box = std::get_if<ItemBox<T>>(&item);
        return box ? &box->edit() : nullptr;
    }
}
template <class T> bool holdsItem(const DownloadListItem& item) { return itemIf<T>(item) != nullptr; }
// The item's value of kind `T`; std::bad_variant_access for another kind.
template <class T> const T& itemAs(const DownloadListItem& item) {
    if (const T* value = itemIf<T>(item))
        return *value;
    throw std::bad_variant_access();
}

} // namespace korvel

// Every kind holds shared or implicitly shared values only: lists of items
// move by memory copy when rows come and go.
Q_DECLARE_TYPEINFO(korvel::DownloadListItem, Q_RELOCATABLE_TYPE);

namespace korvel {

namespace DownloadListItems {
// The stable identity of an item within a list: "download_", "group_",
// "extraction_" or "execution_" followed by what the item stands for. A
// session item and the group that later replaces it share their identity.
QString identity(const DownloadListItem& item);
// The identity as the list keeps it.
DownloadItemKey key(const DownloadListItem& item);
// The identity of a single download's item.
QString singleIdentity(qint64 downloadId);
QString groupIdentity(GroupedItemKind kind, const QString& groupId);
// The downloads an item stands for.
QList<DownloadEntity> downloadsFor(const DownloadListItem& item);
// Calls `visit` with each download an item stands for, without copying them.
template <class Visit> void forEachDownload(const DownloadListItem& item, Visit&& visit) {
    // Each kind's own list, read in place: none is copied into another kind of list.
    const auto each = [&visit](const auto& downloads) {
        for (const DownloadEntity& d : downloads)
            visit(d);
    };
    if (const auto* single = itemIf<SingleItem>(item))
        visit(*single->download);
    else if (const auto* group = itemIf<GroupedItem>(item))
        each(group->downloads);
    else if (const auto* session = itemIf<PlaylistSessionItem>(item))
        each(session->downloads);
    else if (const auto* execution = itemIf<PlaylistExecutionListItem>(item))
        each(execution->downloads);
}
// The key Enter hands to the playlist opener: "source:", "user:" or "batch:"
// and the group id; none for other items.
std::optional<QString> playlistKey(const DownloadListItem& item);
// The group id a source playlist id stands for: selections of one YouTube
// playlist share it; batch ids stay as they are.
QString sourceGroupId(const QString& playlistId);
// The kind of the source group a playlist id puts a download in.
GroupedItemKind sourceGroupKind(const QString& playlistId);
// The source group of a download, none when it lies in none.
std::optional<QString> sourceGroupOf(const DownloadEntity& download);
std::optional<QString> tiktokPostGroupId(const DownloadEntity& download);
} // namespace DownloadListItems

} // namespace korvel
