/*
 * Checks the panel that shows a selected channel in YouTube explore and the follow action that
 * goes with it. Pages and follows are asked of in-memory fakes, and the test itself decides when
 * and in what order they answer. That makes the cases in between visible: a page still loading, an
 * answer that comes after the selection moved on, and a follow whose view is gone. Answers reach
 * the panel and the follow state through the event loop, so results are awaited with the QTRY
 * macros.
 */
#include "core/ui/app_snack_bar.h"
#include "explore_channel_fakes.h"
#include "features/youtube_search/presentation/explore_channel_following.h"
#include "features/youtube_search/presentation/explore_channel_panel.h"
#include "features/youtube_search/presentation/youtube_explore_notifier.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "support/fixed_snack_bar_host.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Channels never load a video's details.
class NoChannelDetails final : public ExploreDetailSource {
public:
    std::optional<QString> cookiesFromBrowser() override { return std::nullopt; }
    QStringList cookiesFromBrowserFallbackChain() override { return {}; }
    std::optional<QString> proxyUrl() override { return std::nullopt; }
    QCoro::Task<YtDlpVideoInfo> extractInfo(QString, YtDlpExtractOptions) override {
        throw YtDlpException(YtDlpErrorType::notFound, u"not a video"_s);
        // Not reached, but it makes the function a coroutine, so the exception goes into the
        // returned task instead of leaving the call.
        co_return YtDlpVideoInfo{};
    }
};

YouTubeSearchResult channelNamed(const QString& name) {
    YouTubeSearchResult result;
    result.id = u"UC"_s + name;
    result.title = name;
    result.url = u"https://www.youtube.com/@"_s + name;
    return result;
}

ChannelInfo page(const QString& title, const QString& about) {
    ChannelInfo info;
    info.title = title;
    info.description = about;
    return info;
}

// Later members are built from earlier ones, so the order of declaration matters: the snack bar
// needs the clock and timers, and the follow action holds a pointer to the snack bar and must be
// destroyed before it.
struct ChannelsFixture {
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::shared_ptr<test::ManualTimerSource> timers = std::make_shared<test::ManualTimerSource>(clock);
    std::shared_ptr<test::AnsweredChannelPages> pages = std::make_shared<test::AnsweredChannelPages>();
    std::shared_ptr<test::MemoryFollowing> following = std::make_shared<test::MemoryFollowing>();
    AppSnackBar snackBar{clock, timers};
    std::shared_ptr<YouTubeExploreNotifier> explore = std::make_shared<YouTubeExploreNotifier>(
        std::make_shared<YouTubeSearchNotifier>(pages, clock), std::make_shared<NoChannelDetails>());
    ExploreChannelFollowing channels{following, std::make_shared<test::FixedSnackBarHost>(&snackBar),
                                     [](const QString& key, const QMap<QString, QString>& arguments) {
                                         return key + u" "_s + arguments.value(u"channel"_s);
                                     }};
};

} // namespace

class ExploreChannelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePanelReadsEachChannelShownAndKeepsTheNewestAnswer() {
        ChannelsFixture f;
        ExploreChannelPanel panel(f.explore, f.pages, &f.channels);
        f.explore->selectVideo(channelNamed(u"First"_s));
        // While the page is being read, the title already comes from the search result and the
        // text below it is the loading message.
        QCOMPARE(panel.aboutKey(), u"common.loading"_s);
        QCOMPARE(panel.title(), u"First"_s);
        f.explore->selectVideo(channelNamed(u"Second"_s));
        QCOMPARE(f.pages->asked, (QStringList{channelNamed(u"First"_s).url, channelNamed(u"Second"_s).url}));

        // The number picks the request to answer, counted from 0 in the order asked. The second is
        // answered before the first, so the late one finds another channel shown.
        f.pages->answer(page(u"Second, read"_s, u"About the second"_s), 1);
        QTRY_COMPARE(panel.about(), u"About the second"_s);
        QCOMPARE(panel.title(), u"Second, read"_s);
        // The first channel's page answers after it was left: nothing changes.
        f.pages->answer(page(u"First, read"_s, u"About the first"_s), 0);
        // Gives the late answer its chance to be delivered. Without this, the title would be
        // unchanged simply because nothing had run yet.
        QCoreApplication::processEvents();
        QCOMPARE(panel.title(), u"Second, read"_s);

        // Shown again after another selection, a channel's page is read again; a
        // failed read leaves what the result told.
        f.explore->clearSelection();
        QCOMPARE(panel.title(), QString());
        f.explore->selectVideo(channelNamed(u"Second"_s));
        QCOMPARE(f.pages->asked.size(), 3);
        QCOMPARE(panel.title(), u"Second"_s);
        f.pages->answer(std::nullopt);
        QTRY_COMPARE(panel.aboutKey(), u"youtubeSearch.channel"_s);
        QCOMPARE(panel.title(), u"Second"_s);
        QCOMPARE(panel.about(), QString());
    }

    void aFollowEndsInItsToastWhileItsViewIsThere_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("viewGone");
        QTest::addColumn<QString>("toast");
        QTest::newRow("followed") << true << false << u"subscriptions.subscribedTo Road"_s;
        QTest::newRow("refused") << false << false << u"subscriptions.failedToSubscribe Road"_s;
        // The follow itself succeeds here and the channel counts as followed afterwards; just the
        // toast is left out, as the view that asked for it no longer exists.
        QTest::newRow("the view gone") << true << true << QString();
    }
    void aFollowEndsInItsToastWhileItsViewIsThere() {
        QFETCH(bool, ok);
        QFETCH(bool, viewGone);
        QFETCH(QString, toast);
        ChannelsFixture f;
        auto view = std::make_unique<QObject>();
        ChannelInfo info = page(u"Road"_s, {});
        info.id = u"UCroad"_s;
        f.channels.follow(info, view.get());
        QVERIFY(f.channels.busy());
        // One follow at a time, for this channel or any other.
        ChannelInfo other = page(u"Other"_s, {});
        other.id = u"UCother"_s;
        // The first follow is still unanswered, so this one is dropped and not queued: the fake
        // has recorded one follow, and the second channel is not asked for later.
        f.channels.follow(other, view.get());
        QCOMPARE(f.following->follows.size(), 1);
        // The view goes after the follow has started and before it is answered, which is the
        // moment this row is about.
        if (viewGone)
            view.reset();
        f.following->answer(ok);
        QTRY_VERIFY(!f.channels.busy());
        QCOMPARE(f.snackBar.showing(), !toast.isEmpty());
        if (!toast.isEmpty())
            QCOMPARE(f.snackBar.current().message, toast);
        QCOMPARE(f.channels.isFollowed(info), ok);
        // A followed channel is not followed twice.
        f.channels.follow(info, view.get());
        // A refused follow leaves the channel open for another try, which makes two requests;
        // after a success the repeat is ignored and it stays at one.
        QCOMPARE(f.following->follows.size(), ok ? 1 : 2);
        if (!ok) {
            // The second try is still open in this case and is answered so that no follow is left
            // running when the fixture goes.
            f.following->answer(true);
            QTRY_VERIFY(!f.channels.busy());
        }
    }

    void nothingCountsAsFollowedWhileTheListIsUnknown() {
        ChannelsFixture f;
        SubscribedChannel road;
        road.channelId = u"UCroad"_s;
        f.following->list = QList<SubscribedChannel>{road};
        ChannelInfo info = page(u"Road"_s, {});
        info.id = u"UCroad"_s;
        QVERIFY(f.channels.isFollowed(info));
        // An unset list means the subscriptions are not known, which is different from an empty
        // one. The channel was in the list a moment ago, but it must not be shown as followed on
        // old knowledge.
        f.following->list.reset();
        QVERIFY(!f.channels.isFollowed(info));
    }
};

KORVEL_TEST_CLASS(ExploreChannelsTest);
#include "tst_explore_channels.moc"
