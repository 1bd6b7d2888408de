#pragma once

#include "core/errors/coded_error.h"
#include "core/database/app_database.h"
#include "features/following/data/following_item_queries.h"
#include "features/following/data/following_queries.h"
#include "features/following/domain/followed_source.h"
#include "features/following/domain/following_store.h"
#include "features/following/domain/subscription_auto_download.h"

#include <QCoroTask>
#include <QList>
#include <map>
#include <memory>
#include <vector>

namespace korvel {

SubscribedChannel subscribedChannelFromRow(const TableRow& row);
SubscriptionDiscoveredItem discoveredItemFromRows(const SubscriptionItemWithSource& rows);

// The only road from Following to its stored state: the followed sources,
// their discovered uploads, the scan schedule and the per-source backfill
// marker. It holds nothing but the database, so any number of instances
// over one database behave as one.
class ChannelSubscriptionLocalDataSource final : public FollowingStore {
public:
    static inline const QString kScheduleKey = QStringLiteral("subscription_scan_schedule");
    static QString backfillKey(const QString& channelId);

    explicit ChannelSubscriptionLocalDataSource(std::shared_ptr<AppDatabase> database);

    QCoro::Task<SubscriptionScanSchedule> getScanSchedule() override;
    QCoro::Task<> setScanSchedule(SubscriptionScanSchedule schedule);

    // Throws std::invalid_argument for a blank id, address or title.
    QCoro::Task<> subscribe(ChannelInfo info);
    QCoro::Task<bool> isSubscribed(QString channelId);
    QCoro::Task<> refreshProfileLocation(ChannelInfo info);
    QCoro::Task<> unsubscribe(QString channelId);
    QCoro::Task<std::optional<SubscribedChannel>> getByChannelId(QString channelId) override;
    QCoro::Task<QList<SubscribedChannel>> getAllSubscriptions() override;
    QCoro::Task<QList<SubscribedChannel>> getDueSubscriptions(QDateTime now) override;

    QCoro::Task<> recordCheckFailure(QDateTime now, QString channelId, QString errorCode,
                                     std::optional<QDateTime> nextCheckAt);
    struct Reconciliation {
        std::vector<SubscriptionDiscoveryCandidate> candidates;
        QString channelId;
        QDateTime now;
        QString latestVideoId;
        QString latestVideoTitle;
        std::optional<QDateTime> nextCheckAt;
        std::optional<QDateTime> latestVideoDate;
        std::optional<QString> warningCode;
    };
    // The new unread items; none when the source went or was paused meanwhile.
    QCoro::Task<QList<SubscriptionDiscoveredItem>> reconcileDiscovery(Reconciliation reconciliation);
    QCoro::Task<> markPublishedDateBackfillCompleted(QString channelId);
    QCoro::Task<bool> needsPublishedDateBackfill(QString channelId);

    QCoro::Task<> markItemsSeen(std::optional<qint64> subscriptionId);
    QCoro::Task<> markItemsSeenByIds(QList<qint64> itemIds) override;

    QCoro::Task<bool> tryBeginAdmission(qint64 itemId) override;
    QCoro::Task<> completeAdmission(qint64 downloadId, qint64 itemId) override;
    QCoro::Task<> failAdmission(QString errorCode, qint64 itemId) override;
    QCoro::Task<> resetAdmission(qint64 itemId) override;
    QCoro::Task<qint64> recoverInterruptedAdmissions() override;
    QCoro::Task<QList<SubscriptionDiscoveredItem>> getPendingAutoDownloadItems(SubscribedChannel channel,
                                                                              QDateTime now) override;
    QCoro::Task<QList<SubscriptionDiscoveredItem>> getUnnotifiedItems() override;
    QCoro::Task<> markItemsNotified(QList<qint64> itemIds, QDateTime at, bool systemToastShown) override;

    // Throws std::logic_error for a source that is gone, and
    // SubscriptionConfigurationRejected for a refused automatic download.
    QCoro::Task<> setWatchConfiguration(QString channelId, std::optional<SubscriptionAutoDownloadConfig> config,
                                        int lookbackHours, SubscriptionWatchMode mode);
    QCoro::Task<> setPaused(QString channelId, bool paused);

    // A failed query goes to `onError`; the watch delivers again after the next change.
    using WatchFailure = std::function<void(std::exception_ptr)>;
    AppDatabase::WatchHandle watchSubscriptions(std::function<void(const QList<SubscribedChannel>&)> onChannels,
                                                WatchFailure onError = {});
    AppDatabase::WatchHandle watchUnreadCounts(std::function<void(const std::map<qint64, qint64>&)> onCounts,
                                               WatchFailure onError = {});
    AppDatabase::WatchHandle watchNewVideosCount(std::function<void(const qint64&)> onCount, WatchFailure onError = {});
    AppDatabase::WatchHandle watchFeed(int limit, std::optional<qint64> subscriptionId,
                                       std::function<void(const QList<SubscriptionDiscoveredItem>&)> onFeed,
                                       WatchFailure onError = {});

private:
    std::shared_ptr<AppDatabase> m_database;
};

// An automatic download configuration the store refused; the code is the
// validation code.
class SubscriptionConfigurationRejected final : public CodedError<std::invalid_argument> {
public:
    explicit SubscriptionConfigurationRejected(QString code);
};

} // namespace korvel
