#pragma once

#include "features/following/domain/subscription_auto_download.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// Starts a download of a followed source's upload: the new download's id,
// or none when nothing was created.
using FollowingDownloadStarter = std::function<QCoro::Task<std::optional<qint64>>(QString sourceUrl)>;
// The unattended form, with the source's own configuration.
using FollowingAutoAdmission =
    std::function<QCoro::Task<std::optional<qint64>>(QString sourceUrl, SubscriptionAutoDownloadConfig config)>;

// What the home screen offers for downloads of followed uploads; the shell
// reaches it through the home screen object it holds.
class FollowingDownloadIntake {
public:
    virtual ~FollowingDownloadIntake() = default;
    // The interactive start: the user may be asked and may cancel.
    virtual QCoro::Task<std::optional<qint64>> admitFollowingDownload(QString sourceUrl) = 0;
    // In the background with the configuration's preset, never asking.
    virtual QCoro::Task<std::optional<qint64>> admitFollowingDownloadAutomatically(
        QString sourceUrl, SubscriptionAutoDownloadConfig config) = 0;
};

} // namespace korvel
