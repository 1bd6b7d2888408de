/*
 * Presents the feed's uploads and their selection to QML as a flat list. setRows takes a complete
 * new list and selection, and replaceKeyedRows matches old and new rows by item id, with sameItem
 * helping to tell which rows differ. data then derives each role from the stored item, using the
 * feed rules for dates and admission labels.
 */
#include "features/following/presentation/following_feed_model.h"

#include "features/following/presentation/followed_source_list_model.h"
#include "features/following/presentation/following_feed_rules.h"

namespace korvel {

namespace {

// Covers the fields that data reads, plus the source address. A role based on another field needs
// that field added here, or a change in it alone would not count as a difference.
bool sameItem(const SubscriptionDiscoveredItem& a, const SubscriptionDiscoveredItem& b)
{
    return a.id == b.id && a.title == b.title && a.channelName == b.channelName && a.thumbnailUrl == b.thumbnailUrl
        && a.publishedAt == b.publishedAt && a.readState == b.readState && a.admissionState == b.admissionState
        && a.downloadStatus == b.downloadStatus && a.sourceUrl == b.sourceUrl;
}

} // namespace

FollowingFeedModel::FollowingFeedModel(DateText dateText, QObject* parent)
    : KeyedRowModel(parent)
    , m_dateText(std::move(dateText))
{
}

int FollowingFeedModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant FollowingFeedModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1 and ends here as well.
    if (index.row() < 0 || index.row() >= m_items.size())
        return {};
    const SubscriptionDiscoveredItem& item = m_items.at(index.row());
    switch (role) {
    case ItemIdRole:
        return item.id;
    case TitleRole:
        return item.title;
    case ChannelNameRole:
        return item.channelName;
    case ThumbnailRole:
        // A missing thumbnail or one that is not a web address becomes an empty string.
        return item.thumbnailUrl && isWebAddress(*item.thumbnailUrl) ? *item.thumbnailUrl : QString();
    case PublishedRole:
        return item.publishedAt ? m_dateText(followingPublishedDateForDisplay(*item.publishedAt)) : QString();
    case UnreadRole:
        return item.readState == SubscriptionReadState::unread;
    case AdmissionRole:
        return int(item.admissionState);
    case AdmissionKeyRole:
        // The state is tested first because admissionLabelKey has no case for an item never
        // requested and would return a label for it.
        return item.admissionState == SubscriptionAdmissionState::notRequested ? QString() : admissionLabelKey(item);
    case SelectedRole:
        return m_selected.contains(item.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> FollowingFeedModel::roleNames() const
{
    return {{ItemIdRole, "itemId"},           {TitleRole, "title"},       {ChannelNameRole, "channelName"},
            {ThumbnailRole, "thumbnail"},     {PublishedRole, "published"}, {UnreadRole, "unread"},
            {AdmissionRole, "admission"},     {AdmissionKeyRole, "admissionKey"}, {SelectedRole, "selected"}};
}

void FollowingFeedModel::setRows(QList<SubscriptionDiscoveredItem> items, QSet<qint64> selected)
{
    // The new selection is in place before the rows are replaced, so data called during the update
    // already answers with it. The old set is kept for the comparison below.
    const QSet<qint64> oldSelected = std::exchange(m_selected, std::move(selected));
    const qsizetype before = m_items.size();
    replaceKeyedRows(
        m_items, std::move(items), [](const SubscriptionDiscoveredItem& item) { return item.id; },
        [&](const SubscriptionDiscoveredItem& a, const SubscriptionDiscoveredItem& b) {
            // A row also differs when only its selection changed: with the selection going from
            // {4} to {7}, rows 4 and 7 differ even if their items are equal.
            return !sameItem(a, b) || oldSelected.contains(a.id) != m_selected.contains(b.id);
        });
    // Swapping rows without changing their number emits nothing.
    if (before != m_items.size())
        Q_EMIT countChanged();
}

} // namespace korvel
