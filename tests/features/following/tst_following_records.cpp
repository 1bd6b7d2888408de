/*
 * Checks the plain rules for followed sources: how stored ids, addresses, schedule texts,
 * automatic-download configurations and publish dates are read, and how a listed entry becomes a
 * discovery candidate. Most checks come in pairs, where a method ending in `_data` fills a table
 * and the method of the same name runs once per row. The rest build their values inline; one
 * constructs a repository without an engine, and one runs coroutines against a manual clock. The
 * class has no fields, so no case depends on another, and the fixed dates are UTC, so the
 * machine's time zone doesn't matter.
 */
#include "core/utils/async/await_within.h"
#include "features/following/data/channel_subscription_repository.h"
#include "features/following/data/youtube_channel_repository.h"
#include "features/following/domain/followed_source.h"
#include "features/following/domain/subscription_auto_download.h"
#include "support/manual_clock.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
// Gives a moment in March 2026, so `utcAt(10, 9)` is 2026-03-10 09:00 UTC. Cases that compare it
// with upload dates written as text, such as "20260310", rely on that month and year.
QDateTime utcAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
}
} // namespace

class FollowingRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedIdsTellThePlatform_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("sourceId");
        QTest::newRow("tiktok") << "tiktok:abc" << int(FollowedSourcePlatform::tiktok) << "abc";
        QTest::newRow("instagram") << "instagram:p1" << int(FollowedSourcePlatform::instagram) << "p1";
        // The prefix is matched with its case. "Tiktok:" is no known prefix, so the id counts as a
        // YouTube one and the whole text, colon included, stays the source id.
        QTest::newRow("case matters") << "Tiktok:abc" << int(FollowedSourcePlatform::youtube) << "Tiktok:abc";
        QTest::newRow("youtube") << "UCxyz" << int(FollowedSourcePlatform::youtube) << "UCxyz";
    }
    void storedIdsTellThePlatform()
    {
        QFETCH(QString, stored);
        QFETCH(int, platform);
        QFETCH(QString, sourceId);
        QCOMPARE(int(FollowedSourceIdentity::platformOf(stored)), platform);
        QCOMPARE(FollowedSourceIdentity::sourceIdOf(stored), sourceId);
    }

    void storageIdsNeedAnId()
    {
        // Blanks around the id are trimmed before the prefix goes on, so " x " and "x" would be
        // stored as the same source. An id with nothing left after trimming throws instead of
        // yielding a bare "tiktok:".
        QCOMPARE(FollowedSourceIdentity::instagramStorageId(QStringLiteral(" x ")), QStringLiteral("instagram:x"));
        try {
            FollowedSourceIdentity::tiktokStorageId(QStringLiteral("  "));
            QFAIL("a blank creator id was accepted");
        } catch (const std::invalid_argument& e) {
            // The message is compared as well as the type, so an `std::invalid_argument` thrown
            // for some other reason doesn't pass.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("TikTok creator ID is required"));
        }
    }

    void platformAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("tiktok");
        QTest::addColumn<bool>("instagram");
        // Without a scheme the address belongs to neither platform, even though its text starts
        // with the right host.
        QTest::newRow("no scheme") << "tiktok.com/@a" << false << false;
        QTest::newRow("subdomain") << "https://www.tiktok.com/@a" << true << false;
        // The host has to be the platform's own or a subdomain of it. "nottiktok.com" ends in the
        // same letters but has no dot before them.
        QTest::newRow("suffix only") << "https://nottiktok.com/@a" << false << false;
        QTest::newRow("instagram") << "https://www.instagram.com/a/" << false << true;
        QTest::newRow("short link") << "https://instagr.am/a" << false << true;
    }
    void platformAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, tiktok);
        QFETCH(bool, instagram);
        QCOMPARE(FollowedSourceIdentity::isTikTokUrl(url), tiktok);
        QCOMPARE(FollowedSourceIdentity::isInstagramUrl(url), instagram);
    }

    void handles_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("uploaderId");
        QTest::addColumn<QString>("handle");
        // A handle in the address wins over the uploader id, which is "other" here. The path after
        // the handle and the query are dropped, so "/@name/videos?x=1" gives "@name".
        QTest::newRow("from the address") << "https://www.youtube.com/@name/videos?x=1" << "other" << "@name";
        QTest::newRow("uploader id") << "https://www.youtube.com/channel/UC1" << "abc" << "@abc";
        QTest::newRow("uploader id with at") << "https://www.youtube.com/channel/UC1" << "@abc" << "@abc";
        QTest::newRow("none") << "https://www.youtube.com/channel/UC1" << "" << "";
    }
    void handles()
    {
        QFETCH(QString, url);
        QFETCH(QString, uploaderId);
        QFETCH(QString, handle);
        ChannelInfo info;
        info.webpageUrl = url;
        // An empty column stands for an absent uploader id, so the field is left unset and not
        // filled with empty text. The row "none" thereby covers a channel with no handle in either
        // place.
        if (!uploaderId.isEmpty())
            info.uploaderId = uploaderId;
        QCOMPARE(info.channelHandle().value_or(QString()), handle);
        SubscribedChannel source;
        source.channelName = QStringLiteral("Name");
        // The optional holds an empty string here and is not itself empty. The fallback to the
        // channel name therefore has to look at the text, not just at whether a handle is present.
        source.channelHandle = QString();
        QCOMPARE(source.displayHandle(), QStringLiteral("Name"));
        source.channelHandle = QStringLiteral("abc");
        QCOMPARE(source.displayHandle(), QStringLiteral("@abc"));
    }

    void storedTextsReadLeniently()
    {
        // Each of these readers has a default and doesn't fail: an unknown or absent schedule
        // reads as hourly, an unknown admission state as notRequested, a read state as unread and
        // a watch mode as notifyOnly. Going back through `toString` shows which value was chosen.
        QCOMPARE(toString(parseScanSchedule(QStringLiteral("weekly"))), QStringLiteral("hourly"));
        QCOMPARE(toString(parseScanSchedule(std::nullopt)), QStringLiteral("hourly"));
        QCOMPARE(toString(parseScanSchedule(QStringLiteral("every3Days"))), QStringLiteral("every3Days"));
        // The count is in seconds: 3 days of 86400 seconds make 259200. The manual schedule has no
        // interval at all, so callers have to test the result before using it.
        QCOMPARE(scheduleInterval(SubscriptionScanSchedule::every3Days)->count(), 259200);
        QVERIFY(!scheduleInterval(SubscriptionScanSchedule::manual));
        QCOMPARE(toString(admissionStateFromString(QStringLiteral("admitted"))), QStringLiteral("admitted"));
        QCOMPARE(toString(admissionStateFromString(QStringLiteral("bogus"))), QStringLiteral("notRequested"));
        // Stored words are matched with their case, so "SEEN" is not "seen" and falls back to
        // unread.
        QCOMPARE(toString(readStateFromString(QStringLiteral("SEEN"))), QStringLiteral("unread"));
        QCOMPARE(toString(watchModeFromString(QStringLiteral("x"))), QStringLiteral("notifyOnly"));
    }

    void configurationValidation_data()
    {
        // An empty code column means that the configuration is valid. The other codes are the
        // texts `validate` returns for the first rule that is broken.
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<QString>("presetJson");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("code");
        // This row breaks two rules, a blank preset id and an empty destination. Expecting
        // "missing_preset" fixes the order: the preset is checked before the folder.
        QTest::newRow("blank preset id first") << "  " << R"({"a":1})" << "" << "missing_preset";
        QTest::newRow("empty preset") << "p" << "{}" << "/d" << "missing_preset";
        // Only the value "block" is refused here. The next row has "auto" under the same key and
        // passes, so having a fallback setting is not an error in itself.
        QTest::newRow("interactive") << "p" << R"({"fallbackBehavior":"block"})" << "/d" << "interactive_preset_fallback";
        QTest::newRow("other fallback") << "p" << R"({"fallbackBehavior":"auto"})" << "/d" << "";
        QTest::newRow("relative folder") << "p" << R"({"a":1})" << "downloads" << "invalid_destination";
        QTest::newRow("blank folder") << "p" << R"({"a":1})" << " " << "invalid_destination";
    }
    void configurationValidation()
    {
        QFETCH(QString, presetId);
        QFETCH(QString, presetJson);
        QFETCH(QString, destination);
        QFETCH(QString, code);
        // The last field, the collection id, is left unset. That is valid, because no row expects
        // a code for it.
        const SubscriptionAutoDownloadConfig config{presetId, Json::parse(presetJson.toStdString()), destination, {}};
        QCOMPARE(config.validate().value_or(QString()), code);
    }

    void configurationParsesOnlyItsOwnForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("array") << "[]";
        QTest::newRow("version 2") << R"({"schemaVersion":2,"presetId":"p","preset":{"a":1},"destinationPath":"/d"})";
        QTest::newRow("preset text") << R"({"schemaVersion":1,"presetId":"p","preset":"x","destinationPath":"/d"})";
        QTest::newRow("numeric id") << R"({"schemaVersion":1,"presetId":3,"preset":{"a":1},"destinationPath":"/d"})";
        // A collection id may be left out, as the round trip below shows, but an explicit null is
        // not taken as the same thing and the text is refused.
        QTest::newRow("null collection")
            << R"({"schemaVersion":1,"presetId":"p","preset":{"a":1},"destinationPath":"/d","collectionId":null})";
        // The number's kind counts as well as its value: 1.0 equals 1 but is written as a real
        // number, so the version check turns it down.
        QTest::newRow("real version")
            << R"({"schemaVersion":1.0,"presetId":"p","preset":{"a":1},"destinationPath":"/d"})";
        // The shape is right, yet the folder "d" is relative. Parsing refuses it too, so a parsed
        // configuration doesn't carry the folder error that `validate` would report.
        QTest::newRow("invalid") << R"({"schemaVersion":1,"presetId":"p","preset":{"a":1},"destinationPath":"d"})";
        QTest::newRow("not json") << "{";
        QTest::newRow("blank") << "  ";
    }
    void configurationParsesOnlyItsOwnForm()
    {
        QFETCH(QString, text);
        QVERIFY(!SubscriptionAutoDownloadConfig::tryParse(text));
    }

    void configurationRoundTrips()
    {
        SubscriptionAutoDownloadConfig config{QStringLiteral("p"), Json::object({{"id", "p"}}), QStringLiteral("/d"), {}};
        // The whole text is compared, which fixes the order of the keys and the absence of a
        // "collectionId" key while none is set. With one set, reading the text back has to give an
        // equal configuration.
        QCOMPARE(config.toJsonString(), QStringLiteral(R"({"schemaVersion":1,"presetId":"p","preset":{"id":"p"},"destinationPath":"/d"})"));
        config.collectionId = QStringLiteral("c");
        QCOMPARE(SubscriptionAutoDownloadConfig::tryParse(config.toJsonString()), std::optional(config));
    }

    void policyOrder()
    {
        const auto config = std::optional(SubscriptionAutoDownloadConfig{QStringLiteral("p"), Json::object({{"a", 1}}), QStringLiteral("/d"), {}});
        const QDateTime at = utcAt(10, 10);
        using namespace SubscriptionAutoDownloadPolicy;
        // The look-back of 0 is out of range as well, but the missing timestamp is what gets
        // reported, so it is checked first. Changing that order would change the code callers see.
        QCOMPARE(validate(config, std::nullopt, 0).value_or(QString()), QStringLiteral("missing_enable_timestamp"));
        QCOMPARE(validate(config, at, 0).value_or(QString()), QStringLiteral("invalid_lookback"));
        // Look-backs run from 1 to 720 hours, or 30 days, with both ends allowed. 0 and 721 are
        // the nearest values outside.
        QCOMPARE(validate(config, at, 721).value_or(QString()), QStringLiteral("invalid_lookback"));
        QVERIFY(!validate(config, at, 1));
        QVERIFY(!validate(config, at, 720));
        QCOMPARE(validate(std::nullopt, at, 24).value_or(QString()), QStringLiteral("missing_config"));
    }

    void lookbackWindow_data()
    {
        QTest::addColumn<QDateTime>("published");
        QTest::addColumn<bool>("inside");
        // With now at 10 March 10:00 and a window of 24 hours, the floor is 9 March 10:00. That
        // floor is inside the window, and one minute before it is not.
        QTest::newRow("a minute too early") << utcAt(9, 9, 59) << false;
        QTest::newRow("at the floor") << utcAt(9, 10) << true;
        // Midnight is taken as a date without a time and is compared by day. 9 March 00:00 is ten
        // hours before the floor but falls on the floor's day, so it counts; 8 March doesn't.
        QTest::newRow("date only, the day before") << utcAt(9, 0) << true;
        QTest::newRow("date only, two days before") << utcAt(8, 0) << false;
        QTest::newRow("in the future") << utcAt(10, 10, 1) << false;
    }
    void lookbackWindow()
    {
        QFETCH(QDateTime, published);
        QFETCH(bool, inside);
        QCOMPARE(SubscriptionAutoDownloadPolicy::publishedWithinLookback(std::chrono::hours(24), utcAt(10, 10), published), inside);
    }

    void channelRoots_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("about");
        QTest::newRow("videos tab") << "https://www.youtube.com/@name/videos/" << "https://www.youtube.com/@name"
                                    << "https://www.youtube.com/@name/about";
        // Tab names are removed from the end until none is left: first "videos", then "about".
        // Stripping just one would leave "/@name/about" as the root and give "/about/about" for
        // the about page.
        QTest::newRow("two tabs") << "https://www.youtube.com/@name/about/videos" << "https://www.youtube.com/@name"
                                  << "https://www.youtube.com/@name/about";
        QTest::newRow("bare host") << "youtube.com" << "https://youtube.com" << "https://youtube.com/about";
        // A tab is recognised only as a whole segment in lower case. "videos2" here and "Videos"
        // in the next row are kept as part of the channel's address.
        QTest::newRow("look-alike segment") << "https://youtube.com/c/videos2" << "https://youtube.com/c/videos2"
                                            << "https://youtube.com/c/videos2/about";
        QTest::newRow("other case") << "https://youtube.com/c/Videos" << "https://youtube.com/c/Videos"
                                    << "https://youtube.com/c/Videos/about";
        // Blank input gives empty text for both addresses, so the about page doesn't turn into a
        // lone "/about".
        QTest::newRow("blank") << "  " << "" << "";
    }
    void channelRoots()
    {
        QFETCH(QString, url);
        QFETCH(QString, root);
        QFETCH(QString, about);
        QCOMPARE(YouTubeChannelRepository::channelRootUrl(url), root);
        QCOMPARE(YouTubeChannelRepository::channelAboutUrl(url), about);
    }

    // The null engine has to be refused by the constructor itself. The lambda does nothing but
    // construct, so a check put off until the first listing would leave no message to find here.
    void channelListingWithoutAnEngineFailsWhereItIsBuilt() {
        const QString message = test::missingPortMessage([] {
            YouTubeChannelRepository(
                {}, nullptr,
                std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>()));
        });
        QVERIFY2(test::namesMissingPort(message, QStringLiteral("EngineApiSource")), qPrintable(message));
    }

    void listedEntriesBecomeCandidates()
    {
        using Repo = ChannelSubscriptionRepositoryImpl;
        PlaylistVideo entry;
        // The entry has an unusable link and a blank title, so both have to be filled in. The link
        // is built from the source's address and the media id, in the form of the platform that
        // the stored id names.
        entry.id = QStringLiteral("m1");
        entry.url = QStringLiteral("not a link");
        entry.title = QStringLiteral("  ");
        entry.uploadDate = QStringLiteral("20240131");
        // The source address ends in two slashes, and both are dropped before "/video/m1" is
        // added. The eight digits of the upload date become midnight UTC on 31 January 2024.
        const SubscriptionDiscoveryCandidate tiktok =
            Repo::candidateOf(entry, QStringLiteral("tiktok:1"), QStringLiteral("https://www.tiktok.com/@a//"), true);
        QCOMPARE(tiktok.sourceUrl, QStringLiteral("https://www.tiktok.com/@a/video/m1"));
        QCOMPARE(tiktok.title, QStringLiteral("Untitled video"));
        QCOMPARE(tiktok.publishedAt, QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC));
        QCOMPARE(Repo::candidateOf(entry, QStringLiteral("instagram:1"), QStringLiteral("https://instagram.com/a"), true).sourceUrl,
                 QStringLiteral("https://instagram.com/a/p/m1"));
        QCOMPARE(Repo::candidateOf(entry, QStringLiteral("UC1"), QString(), true).sourceUrl,
                 QStringLiteral("https://www.youtube.com/watch?v=m1"));
        // Seven digits are not a date, so the upload date is passed over and the release timestamp
        // gives the publish time.
        entry.uploadDate = QStringLiteral("2024013");
        entry.releaseTimestamp = utcAt(1, 5);
        QCOMPARE(Repo::publishedAtOf(entry), std::optional(utcAt(1, 5)));
    }

    void newSinceTheFollow()
    {
        using Repo = ChannelSubscriptionRepositoryImpl;
        PlaylistVideo entry;
        // The follow happens at 09:00 on 10 March. An upload dated that same day could be older
        // than the follow, so it isn't counted as new; one dated 11 March is. With no date there
        // is nothing to go by, and the answer is no.
        const QDateTime followed = utcAt(10, 9);
        entry.uploadDate = QStringLiteral("20260310");
        QVERIFY(!Repo::publishedAfterFollow(entry, followed));
        entry.uploadDate = QStringLiteral("20260311");
        QVERIFY(Repo::publishedAfterFollow(entry, followed));
        entry.uploadDate.reset();
        QVERIFY(!Repo::publishedAfterFollow(entry, followed));
    }

    void aDeadlineEndsOnlyTheWait()
    {
        auto timers = std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>());
        auto never = std::make_shared<Latch>();
        // The latch comes in as a shared pointer by value, so the coroutine's frame keeps it alive
        // while it waits. The lambda captures nothing, so the coroutine doesn't depend on the
        // lambda object either.
        const auto answerAfter = [](std::shared_ptr<Latch> gate) -> QCoro::Task<int> {
            co_await gate->wait();
            co_return 5;
        };
        // The two levels tell two things apart: the outer optional is empty until the wait ends,
        // and the inner one is empty when it ended by the deadline without an answer.
        std::optional<std::optional<int>> late;
        auto bounded = awaitWithin(*timers, std::chrono::seconds(62), answerAfter(never));
        // The coroutine reaches `late` and `bounded` through the lambda's captures after it has
        // been suspended. The lambda therefore needs a name and has to outlive the task; calling
        // it as a temporary would leave the captures dangling.
        auto waitingBody = [&]() -> QCoro::Task<> { late = co_await std::move(bounded); };
        auto waiting = waitingBody();
        // The clock may move only once the timer is pending. Moved earlier, the 62 seconds would
        // start from the later time, and 61 plus 1 would no longer reach the deadline.
        QTRY_COMPARE(timers->pendingCount(), size_t(1));
        timers->advance(std::chrono::seconds(61));
        QVERIFY(!late);
        timers->advance(std::chrono::seconds(1));
        QTRY_VERIFY(late.has_value());
        QVERIFY(!late->has_value());
        auto open = std::make_shared<Latch>();
        open->open();
        QCOMPARE(test::waitTask(awaitWithin(*timers, std::chrono::seconds(62), answerAfter(open))), std::optional(5));
        // The deadline gave up the wait but not the task behind it, which still hangs on this
        // latch. Opening it lets that coroutine run on to its end.
        never->open();
    }

    void instagramPageFallsBackToTheStoredSource()
    {
        InstagramProfilePage page;
        page.title = QString();
        ChannelInfo stored;
        stored.id = QStringLiteral("old");
        stored.title = QStringLiteral("Stored");
        stored.uploaderId = QStringLiteral("@handle");
        stored.webpageUrl = QStringLiteral("https://www.instagram.com/handle/");
        const ChannelInfo channel = ChannelSubscriptionRepositoryImpl::instagramChannelFromPage(page, stored);
        // The page has no title and no id of its own. The id becomes the handle without its at
        // sign, not the stored "old", while the title and the address are taken from the stored
        // source.
        QCOMPARE(channel.id, QStringLiteral("handle"));
        QCOMPARE(channel.title, QStringLiteral("Stored"));
        QCOMPARE(channel.webpageUrl, stored.webpageUrl);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the .moc include has to follow it. Without that
// include the class's meta-object code would be missing when linking.
KORVEL_TEST_CLASS(FollowingRecordsTest);
#include "tst_following_records.moc"
