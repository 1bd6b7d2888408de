/*
 * Connects a repository to scripted remote answers and a SQLite file, and gives tests direct ways
 * to write and read rows. One ScriptedListings object serves as range, metadata and Instagram
 * loader, so a test changes the remote side by editing its fields between calls. follow, exec,
 * integer and text run database jobs past the repository, whereas source() asks the store. The
 * free functions at the end make matching sample data.
 */
#include "following_fixture.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/following/data/following_queries.h"
#include "support/database_job.h"

#include <QDir>

namespace korvel::test {

QCoro::Task<Result<ChannelListing>> ScriptedListings::listRange(QString url, int start, int end, std::optional<QString>)
{
    // Keeps the object alive across the wait below. It has to be owned by a shared_ptr already, or
    // shared_from_this throws.
    const auto self = shared_from_this();
    // Counted before the wait, so a test can see that a held call has arrived.
    calls[url] += 1;
    // The local copy keeps the latch alive even if `hold` is replaced or cleared during the wait.
    if (const std::shared_ptr<Latch> shut = hold)
        co_await shut->wait();
    // Looked up after the wait, so a script changed while the call was held takes effect. An
    // address with no script gives an empty function, which becomes a failure result instead of a
    // throw.
    const auto page = self->pages.value(url);
    co_return page ? page(start, end) : Result<ChannelListing>::failure(PlainException(QStringLiteral("no listing")));
}

QCoro::Task<Result<ChannelInfo>> ScriptedListings::channelMetadata(QString, std::optional<QString>)
{
    metadataCalls += 1;
    co_return metadata.value_or(Result<ChannelInfo>::failure(PlainException(QStringLiteral("no metadata"))));
}

QCoro::Task<Result<InstagramProfilePage>> ScriptedListings::instagramPage(QString, int start, int end,
                                                                          std::optional<QString>)
{
    // There is no fallback here: `instagram` must be set first, since calling an empty
    // std::function throws.
    co_return instagram(start, end);
}

FollowingFixture::FollowingFixture()
{
    const QString file = QDir(dir.path()).filePath(QStringLiteral("korvel.db"));
    db = std::make_shared<AppDatabase>([file] { return file; }, clock);
    store = std::make_shared<ChannelSubscriptionLocalDataSource>(db);
    ChannelSubscriptionRepositoryImpl::Collaborators c;
    // The same object fills all three loader roles, so its counters and scripts are shared between
    // them.
    c.channelRangeLoader = listings;
    c.channelMetadata = listings;
    c.instagramPageLoader = listings;
    c.localDataSource = store;
    c.clock = clock;
    c.timers = timers;
    repository = std::make_shared<ChannelSubscriptionRepositoryImpl>(std::move(c));
}

qint64 FollowingFixture::follow(const QString& channelId, const std::optional<QString>& cursor, const QString& url)
{
    const QDateTime at = now();
    return runDatabaseJob(*db, [=](DatabaseSession& s) {
        Companion row(AppSchema::table(QStringLiteral("subscribed_channels")));
        row.set(QStringLiteral("channel_id"), channelId)
            .set(QStringLiteral("channel_name"), QStringLiteral("Name ") + channelId)
            .set(QStringLiteral("webpage_url"), url)
            .set(QStringLiteral("subscribed_at"), at)
            .set(QStringLiteral("latest_video_id"), SqlValue(cursor));
        return FollowingSql::subscribeToChannel(s, row);
    });
}

void FollowingFixture::exec(const QString& sql, const SqlArgs& args)
{
    runDatabaseJob(*db, [=](DatabaseSession& s) { s.connection().execute(sql, args); });
}

qint64 FollowingFixture::integer(const QString& sql, const SqlArgs& args)
{
    return runDatabaseJob(*db, [=](DatabaseSession& s) { return s.connection().scalar(sql, args).toInt(); });
}

QString FollowingFixture::text(const QString& sql, const SqlArgs& args)
{
    return runDatabaseJob(*db, [=](DatabaseSession& s) { return s.connection().scalar(sql, args).toText(); });
}

// Throws when the channel is not stored, so callers can use the fields of the result directly.
SubscribedChannel FollowingFixture::source(const QString& channelId)
{
    const std::optional<SubscribedChannel> found = waitTask(store->getByChannelId(channelId));
    if (!found)
        throw std::runtime_error("source missing");
    return *found;
}

QList<PlaylistVideo> listedEntries(int count, const QString& prefix, int from)
{
    QList<PlaylistVideo> out;
    // The same day the fixture's clock starts on, so entry 0 counts as published today.
    const QDate today(2026, 3, 10);
    // The index drives both id and date: three entries from 0 are v0 on 20260310, v1 on 20260309
    // and v2 on 20260308. Starting from 2 gives v2 first, still dated 20260308.
    for (int i = from; i < from + count; ++i) {
        PlaylistVideo v;
        v.id = prefix + QString::number(i);
        v.title = QStringLiteral("Title ") + v.id;
        v.url = QStringLiteral("https://www.youtube.com/watch?v=") + v.id;
        v.uploadDate = today.addDays(-i).toString(QStringLiteral("yyyyMMdd"));
        out.append(v);
    }
    return out;
}

ChannelListing listingOf(QList<PlaylistVideo> entries, const QString& channelId)
{
    ChannelInfo channel;
    channel.id = channelId;
    channel.title = QStringLiteral("Listed ") + channelId;
    // Fixed whatever the channel id, and equal to the default address in follow().
    channel.webpageUrl = QStringLiteral("https://www.youtube.com/@chan");
    return {channel, entries};
}

SubscriptionAutoDownloadConfig autoConfig()
{
    SubscriptionAutoDownloadConfig config;
    config.presetId = QStringLiteral("best");
    config.preset = Json::object({{"id", "best"}, {"name", "Best"}, {"fallbackBehavior", "auto"}});
    config.destinationPath = QStringLiteral("/tmp/korvel-following-downloads");
    return config;
}

} // namespace korvel::test
