/*
 * Filters the followed sources by name or handle, ignoring case, and sorts the matches by unread
 * count and last check, by name or by follow time. It works on a copy, and stable sorting leaves
 * sources that compare equal in their incoming order.
 */
#include "features/following/presentation/following_source_order.h"

#include <algorithm>

namespace korvel {

namespace {

qint64 unreadOf(const std::map<qint64, qint64>& unread, qint64 id)
{
    const auto it = unread.find(id);
    // A source missing from the map counts as having no unread uploads.
    return it == unread.end() ? 0 : it->second;
}

qint64 checkedMs(const SubscribedChannel& source)
{
    // Zero stands for never checked, which places such a source after those checked since 1970.
    return source.lastChecked ? source.lastChecked->toMSecsSinceEpoch() : 0;
}

} // namespace

QList<SubscribedChannel> visibleFollowedSources(const QList<SubscribedChannel>& sources, const QString& filter,
                                                FollowingSourceSort sort, const std::map<qint64, qint64>& unread)
{
    const QString needle = filter.trimmed().toLower();
    QList<SubscribedChannel> visible;
    for (const auto& source : sources) {
        if (needle.isEmpty() || source.channelName.toLower().contains(needle)
            || (source.channelHandle && source.channelHandle->toLower().contains(needle)))
            visible.append(source);
    }
    switch (sort) {
    case FollowingSourceSort::recentActivity:
        std::stable_sort(visible.begin(), visible.end(), [&](const auto& a, const auto& b) {
            const qint64 ua = unreadOf(unread, a.id);
            const qint64 ub = unreadOf(unread, b.id);
            // Three unread uploads beat one however old the check is; the check time decides only
            // between equal counts.
            return ua != ub ? ua > ub : checkedMs(a) > checkedMs(b);
        });
        break;
    case FollowingSourceSort::name:
        std::stable_sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) {
            // Names are compared by character code after lowercasing, not by the rules of the
            // user's language.
            return QString::compare(a.channelName.toLower(), b.channelName.toLower(), Qt::CaseSensitive) < 0;
        });
        break;
    case FollowingSourceSort::newestFollowed:
        std::stable_sort(visible.begin(), visible.end(),
                         [](const auto& a, const auto& b) { return a.subscribedAt > b.subscribedAt; });
        break;
    }
    return visible;
}

} // namespace korvel
