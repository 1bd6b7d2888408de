#pragma once

#include "features/following/domain/followed_source.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <optional>

namespace korvel {

// What the notifier and the background poll read and write of Following's
// stored state: the scan schedule, the followed sources, and the admission
// and announcement of their discovered uploads.
class FollowingStore {
public:
    virtual ~FollowingStore() = default;

    virtual QCoro::Task<SubscriptionScanSchedule> getScanSchedule() = 0;
    virtual QCoro::Task<std::optional<SubscribedChannel>> getByChannelId(QString channelId) = 0;
    // Newest followed first.
    virtual QCoro::Task<QList<SubscribedChannel>> getAllSubscriptions() = 0;
    // Earliest due first.
    virtual QCoro::Task<QList<SubscribedChannel>> getDueSubscriptions(QDateTime now) = 0;
    virtual QCoro::Task<> markItemsSeenByIds(QList<qint64> itemIds) = 0;

    // True only for the one caller that moved the item into admitting.
    virtual QCoro::Task<bool> tryBeginAdmission(qint64 itemId) = 0;
    virtual QCoro::Task<> completeAdmission(qint64 downloadId, qint64 itemId) = 0;
    virtual QCoro::Task<> failAdmission(QString errorCode, qint64 itemId) = 0;
    virtual QCoro::Task<> resetAdmission(qint64 itemId) = 0;
    virtual QCoro::Task<qint64> recoverInterruptedAdmissions() = 0;
    // At most 20, oldest discovered first.
    virtual QCoro::Task<QList<SubscriptionDiscoveredItem>> getPendingAutoDownloadItems(SubscribedChannel channel,
                                                                                      QDateTime now) = 0;
    // At most 100, oldest discovered first.
    virtual QCoro::Task<QList<SubscriptionDiscoveredItem>> getUnnotifiedItems() = 0;
    virtual QCoro::Task<> markItemsNotified(QList<qint64> itemIds, QDateTime at, bool systemToastShown) = 0;
};

} // namespace korvel
