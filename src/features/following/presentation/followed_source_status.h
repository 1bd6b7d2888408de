#pragma once

#include "features/following/domain/followed_source.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// How a source row colours its status line.
enum class FollowedSourceTone { warning, error, muted, accent };

// The items of a source row's menu, in the menu's order.
enum class FollowedSourceAction { open, reconnect, retry, pause, watchSettings, unfollow };

struct FollowedSourceMenuEntry {
    FollowedSourceAction action;
    QString key;
    // Its command runs for this source: a progress indicator, disabled.
    bool busy = false;
    bool operator==(const FollowedSourceMenuEntry&) const = default;
};

// What a source row shows besides its name: the status line (a translation
// key with its arguments; "count" also picks the plural form), its tone,
// the tooltip when the last check did not finish, and the menu.
struct FollowedSourceStatus {
    QString key;
    QMap<QString, QString> arguments;
    std::optional<qint64> count;
    FollowedSourceTone tone = FollowedSourceTone::muted;
    bool incomplete = false;
    QList<FollowedSourceMenuEntry> menu;
};

struct FollowedSourceRowFacts {
    qint64 unreadCount = 0;
    bool reconnecting = false;
    bool checking = false;
};

// An Instagram profile whose last check was refused for want of a sign-in.
bool needsInstagramSignIn(const SubscribedChannel& source);
// An automatic source whose stored configuration the automatic downloader would refuse.
bool hasInvalidAutoDownloadConfiguration(const SubscribedChannel& source);

using RelativeTimeText = std::function<QString(const QDateTime& time)>;
FollowedSourceStatus followedSourceStatus(const SubscribedChannel& source, const FollowedSourceRowFacts& facts,
                                          const RelativeTimeText& relativeTime);

QString scheduleLabelKey(SubscriptionScanSchedule schedule);

} // namespace korvel
