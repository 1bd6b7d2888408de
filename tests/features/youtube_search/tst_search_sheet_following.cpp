#include "features/following/presentation/follow_failure.h"
#include "features/following/presentation/following_workspace_ports.h"
#include "search_sheet_fixture.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QTest>

// Needed for QTest to carry the scripted failures as a data column. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(QList<std::exception_ptr>)

using namespace korvel;
using namespace Qt::Literals::StringLiterals;
using korvel::test::Sheet;

namespace {

class RecordedFollowFailures final : public FollowFailureToast {
public:
    // One key for each toast, in order, so an unexpected second toast shows up as well.
    QStringList keys;
    void showFollowFailure(const QString& messageKey) override { keys.append(messageKey); }
};

// Answers each follow with the next scripted failure (none: followed),
// holding every answer until `release` while `held` is set.
struct ScriptedFollower final : SourceFollowPort {
    QList<std::exception_ptr> answers;
    // Filled before the hold, so an attempt counts from the moment it starts and not when it is
    // answered.
    QList<ChannelInfo> asked;
    bool held = false;
    // The channel is taken by value because the coroutine may be suspended long after the caller's
    // own object is gone.
    QCoro::Task<SourceFollowAttempt> follow(ChannelInfo info) override {
        asked.append(info);
        // Sleeping gives control back to the event loop, which lets the test run on and clear the
        // flag.
        while (held)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        const std::exception_ptr failure = answers.isEmpty() ? nullptr : answers.takeFirst();
        co_return sourceFollowAttemptOf(failure);
    }
};

// Gives the same scripted answer to every sign-in request and keeps what it was asked, including
// whether an explanation was to come first.
struct ScriptedSignIn final : FollowingSignIn {
    bool answer = true;
    QList<VideoPlatform> asked;
    QStringList renewed;
    QList<bool> explained;
    QCoro::Task<bool> signIn(VideoPlatform platform, QString, bool explainFirst) override {
        explained.append(explainFirst);
        asked.append(platform);
        co_return answer;
    }
    void renewCookies(QString url) override { renewed.append(url); }
};

std::exception_ptr failing(const char* text) {
    return std::make_exception_ptr(AppException::validation(QString::fromUtf8(text)));
}

SubscribedChannel followedSource(const QString& channelId, const QString& handle, const QString& url) {
    SubscribedChannel source;
    source.channelId = channelId;
    source.channelHandle = handle;
    source.webpageUrl = url;
    return source;
}

} // namespace

class SearchSheetFollowingTest : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedFollower> follower;
    std::shared_ptr<ScriptedSignIn> signIn;
    std::shared_ptr<FollowingWatch<QList<SubscribedChannel>>> followed;
    // The failures' message keys, as the toast was asked to show them.
    std::shared_ptr<RecordedFollowFailures> failures;

    // Reads the ports at the time of the call, so it must run after init(). Passing them together
    // with the watch gives a sheet in following mode.
    std::unique_ptr<Sheet> discovery(const QString& text) {
        FollowRunner::Ports ports{follower, signIn, failures};
        return std::make_unique<Sheet>(text, ports, followed);
    }

private Q_SLOTS:
    // QTest calls this before each test function and each data row, so no script or record carries
    // over. The empty delivery tells the sheet that nothing is followed yet.
    void init() {
        follower = std::make_shared<ScriptedFollower>();
        signIn = std::make_shared<ScriptedSignIn>();
        followed = std::make_shared<FollowingWatch<QList<SubscribedChannel>>>();
        followed->deliver({});
        failures = std::make_shared<RecordedFollowFailures>();
    }

    // Channel discovery searches channels only and offers no suggestions;
    // a row follows and is never picked.
    void discoverySearchesChannelsAndFollows() {
        auto sheet = discovery(u"maker"_s);
        QVERIFY(sheet->model->followingMode());
        sheet->model->begin();
        QTRY_COMPARE(sheet->model->youtubeView(), u"list"_s);
        QCOMPARE(sheet->sources->channelQueries, QStringList{u"maker"_s});
        sheet->model->textEdited(u"make"_s);
        QVERIFY(sheet->model->youtubeView() != u"autocomplete"_s);

        const QList<YouTubeSearchResult>& rows = sheet->model->resultList().results();
        // Looked up by id, so the test does not depend on where the channel lands among the
        // results.
        const auto channelRow = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.id == u"UCmaker"; });
        QVERIFY(channelRow != rows.end());
        const int row = int(channelRow - rows.begin());
        QCOMPARE(sheet->model->followButton(0, row).value(u"key"_s).toString(), u"follow-youtube-UCmaker"_s);
        sheet->model->pickResult(row);
        QVERIFY(sheet->channels.isEmpty());

        // Holding the answer keeps the first follow running while the second arrives; the second
        // must be dropped, which leaves one recorded attempt.
        follower->held = true;
        sheet->model->follow(0, row);
        sheet->model->follow(0, row);
        QVERIFY(sheet->model->followButton(0, row).value(u"running"_s).toBool());
        follower->held = false;
        QTRY_VERIFY(!sheet->model->followButton(0, row).value(u"running"_s).toBool());
        QCOMPARE(follower->asked.size(), 1);
        QCOMPARE(follower->asked.first().id, u"UCmaker"_s);
        QCOMPARE(follower->asked.first().title, u"Maker"_s);
        QVERIFY(failures->keys.isEmpty());

        // Delivering the source is enough to change the label, without a new search, and following
        // it again then asks for nothing.
        followed->deliver({followedSource(u"UCmaker"_s, u"@maker"_s, u"https://www.youtube.com/channel/UCmaker"_s)});
        QCOMPARE(sheet->model->followButton(0, row).value(u"label"_s).toString(), u"navigation.following"_s);
        sheet->model->follow(0, row);
        QCOMPARE(follower->asked.size(), 1);
    }

    // A refusal for want of a sign-in signs in once and tries once more.
    void aSignInAndOneRetry_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QList<std::exception_ptr>>("answers");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QStringList>("shown");
        // Only the first attempt is scripted to fail. The second finds the list empty, which means
        // followed, so no toast appears.
        QTest::newRow("signed in, then followed")
            << true << QList<std::exception_ptr>{failing("TikTok login required")} << 2 << QStringList();
        // The second refusal also speaks of the sign-in, yet it ends in one toast and not in a
        // third attempt.
        QTest::newRow("signed in, refused again")
            << true << QList<std::exception_ptr>{failing("login required"), failing("tiktok session expired")} << 2
            << QStringList{u"followingWorkspace.followSignInTiktok"_s};
        QTest::newRow("declined keeps the first failure")
            << false << QList<std::exception_ptr>{failing("tiktok: login required")} << 1
            << QStringList{u"followingWorkspace.followSignInTiktok"_s};
        // "author" begins like "authorization" but must not count as a sign-in problem. Signing in
        // would succeed here, so a single attempt shows that it was never tried, and the general
        // message is used.
        QTest::newRow("an author is no sign-in")
            << true << QList<std::exception_ptr>{failing("tiktok author not found")} << 1
            << QStringList{u"followingWorkspace.followFailed"_s};
    }
    void aSignInAndOneRetry() {
        QFETCH(bool, signedIn);
        QFETCH(QList<std::exception_ptr>, answers);
        QFETCH(int, attempts);
        QFETCH(QStringList, shown);
        signIn->answer = signedIn;
        follower->answers = answers;
        auto sheet = discovery(u"cats"_s);
        TikTokAuthorSearchResult creator;
        creator.id = u"7001"_s;
        creator.uniqueId = u"Cat.Maker"_s;
        creator.nickname = u"Cat Maker"_s;
        creator.profileUrl = u"https://www.tiktok.com/@cat.maker"_s;
        sheet->tiktokPage.authors = {creator};
        // Platform 1 is the TikTok tab, and the same number selects it in followButton() and
        // follow().
        sheet->model->selectPlatform(1);
        QTRY_COMPARE(sheet->model->tiktokView(), u"list"_s);
        // The key holds the creator's name in lower case, so Cat.Maker becomes cat.maker.
        QCOMPARE(sheet->model->followButton(1, 0).value(u"key"_s).toString(), u"follow-tiktok-cat.maker"_s);
        sheet->model->follow(1, 0);
        // The button stays running through the sign-in and the retry, so the counts below are
        // final.
        QTRY_VERIFY(!sheet->model->followButton(1, 0).value(u"running"_s).toBool());
        QCOMPARE(follower->asked.size(), attempts);
        QCOMPARE(failures->keys, shown);
        // A retry renews the cookies once, for the creator's own profile URL.
        if (attempts == 2)
            QCOMPARE(signIn->renewed, QStringList{creator.profileUrl});
        // No request may skip the explanation. The loop passes with an empty record, as when no
        // sign-in was needed.
        for (const bool explained : signIn->explained)
            QVERIFY(explained);
    }

    void privateAccountsOfferNoFollow() {
        auto sheet = discovery(u"cats"_s);
        TikTokAuthorSearchResult creator;
        creator.uniqueId = u"shy"_s;
        creator.profileUrl = u"https://www.tiktok.com/@shy"_s;
        creator.isPrivate = true;
        sheet->tiktokPage.authors = {creator};
        sheet->model->selectPlatform(1);
        QTRY_COMPARE(sheet->model->tiktokView(), u"list"_s);
        QCOMPARE(sheet->model->followButton(1, 0).value(u"label"_s).toString(), u"youtubeSearch.private"_s);
        // Calling follow() directly shows that the model itself refuses, whatever the button
        // displays.
        sheet->model->follow(1, 0);
        QVERIFY(follower->asked.isEmpty());
    }

    void resultsKnowTheirFollowedSource_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("channelId");
        QTest::addColumn<bool>("followed");
        QTest::newRow("same id") << u"https://www.youtube.com/channel/UC1"_s << u"UC1"_s << true;
        // UC9 is not followed by id, so this matches through the handle in the URL, ignoring case
        // and the path after it: @Maker/videos equals @maker.
        QTest::newRow("handle in another case") << u"https://www.youtube.com/@Maker/videos"_s << u"UC9"_s << true;
        QTest::newRow("other handle") << u"https://www.youtube.com/@someone"_s << u"UC9"_s << false;
        // An empty handle must not match.
        QTest::newRow("a bare @ is no handle") << u"https://www.youtube.com/@/x"_s << u"UC9"_s << false;
    }
    void resultsKnowTheirFollowedSource() {
        QFETCH(QString, url);
        QFETCH(QString, channelId);
        QFETCH(bool, followed);
        YouTubeSearchResult result;
        result.id = channelId;
        result.url = url;
        const QList<SubscribedChannel> sources{
            followedSource(u"UC1"_s, u"@maker"_s, u"https://www.youtube.com/channel/UC1"_s),
            // Another platform's source with the same handle never counts.
            followedSource(u"tiktok:9"_s, u"@someone"_s, u"https://www.tiktok.com/@someone"_s)};
        QCOMPARE(isFollowedAlready(result, sources), followed);

        // This part does not depend on the data row. The creator is found despite the different
        // case, the mobile host and the query in the URL.
        TikTokAuthorSearchResult creator;
        creator.uniqueId = u"SomeOne"_s;
        creator.profileUrl = u"https://m.tiktok.com/@someone?lang=en"_s;
        QVERIFY(isFollowedAlready(creator, sources));
    }
};

KORVEL_TEST_CLASS(SearchSheetFollowingTest);
#include "tst_search_sheet_following.moc"
