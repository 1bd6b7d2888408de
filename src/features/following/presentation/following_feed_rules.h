#pragma once

#include "features/following/domain/followed_source.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <optional>

namespace korvel {

// The line under a feed row's title once the upload was handed over.
QString admissionLabelKey(const SubscriptionDiscoveredItem& item);

// The time a feed row shows. A publish time that is a bare date (UTC
// midnight) keeps its calendar date in every zone; any other time is shown
// in `zone`.
QDateTime followingPublishedDateForDisplay(const QDateTime& time,
                                           const QTimeZone& zone = QTimeZone::systemTimeZone());

// The feed rows the pane shows: of the selected source, unread ones only
// when asked, and those whose title or source name holds the query.
QList<SubscriptionDiscoveredItem> visibleFeedItems(const QList<SubscriptionDiscoveredItem>& feed,
                                                   std::optional<qint64> selectedId, bool unreadOnly,
                                                   const QString& query);

// An older page may exist: the last page came full and the limit may grow.
bool feedMoreAvailable(qsizetype delivered, int limit);
inline constexpr int kFollowingFeedPage = 50;
inline constexpr int kFollowingFeedMaximum = 500;
// The limit after "load older".
int nextFeedLimit(int limit);

} // namespace korvel
