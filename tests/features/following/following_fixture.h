#pragma once

#include "core/database/app_database.h"
#include "features/following/data/channel_subscription_local_data_source.h"
#include "features/following/data/channel_subscription_repository.h"
#include "core/utils/process/latch.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace korvel::test {

// Listings a test scripts per source address; each call is counted.
struct ScriptedListings final : ChannelRangeLoader,
                                ChannelMetadataLoader,
                                InstagramPageLoader,
                                std::enable_shared_from_this<ScriptedListings> {
    QMap<QString, std::function<Result<ChannelListing>(int start, int end)>> pages;
    QMap<QString, int> calls;
    int metadataCalls = 0;
    std::optional<Result<ChannelInfo>> metadata;
    std::function<Result<InstagramProfilePage>(int start, int end)> instagram;
    // While set and shut, every listing waits for it.
    std::shared_ptr<Latch> hold;

    QCoro::Task<Result<ChannelListing>> listRange(QString url, int start, int end, std::optional<QString>) override;
    QCoro::Task<Result<ChannelInfo>> channelMetadata(QString, std::optional<QString>) override;
    QCoro::Task<Result<InstagramProfilePage>> instagramPage(QString, int start, int end, std::optional<QString>) override;
};

// A real database file in a folder of its own, under a clock the test moves,
// with the store and a repository over scripted listings.
struct FollowingFixture {
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(
        fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC)));
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ChannelSubscriptionLocalDataSource> store;
    std::shared_ptr<ScriptedListings> listings = std::make_shared<ScriptedListings>();
    std::shared_ptr<ChannelSubscriptionRepositoryImpl> repository;

    FollowingFixture();
    QDateTime now() const { return toUtcDateTime(clock->now()); }

    // A followed source stored straight into the table; `cursor` is its latest upload id.
    qint64 follow(const QString& channelId, const std::optional<QString>& cursor = std::nullopt,
                  const QString& url = QStringLiteral("https://www.youtube.com/@chan"));
    void exec(const QString& sql, const SqlArgs& args = {});
    qint64 integer(const QString& sql, const SqlArgs& args = {});
    QString text(const QString& sql, const SqlArgs& args = {});
    SubscribedChannel source(const QString& channelId);
};

// Entries "<prefix>0".."<prefix>n-1", newest first, each published a day before the previous.
QList<PlaylistVideo> listedEntries(int count, const QString& prefix = QStringLiteral("v"), int from = 0);
ChannelListing listingOf(QList<PlaylistVideo> entries, const QString& channelId = QStringLiteral("UC1"));
// A valid automatic download configuration into a temporary folder.
SubscriptionAutoDownloadConfig autoConfig();

} // namespace korvel::test
