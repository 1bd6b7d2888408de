#pragma once

#include "features/following/domain/followed_source.h"

#include <QList>
#include <map>

namespace korvel {

enum class FollowingSourceSort { recentActivity, name, newestFollowed };

// The sources the pane lists: those whose name or handle holds the filter,
// in the chosen order. Recent activity puts more unread uploads first, then
// the latest check, never-checked sources last among equals.
QList<SubscribedChannel> visibleFollowedSources(const QList<SubscribedChannel>& sources, const QString& filter,
                                                FollowingSourceSort sort, const std::map<qint64, qint64>& unread);

} // namespace korvel
