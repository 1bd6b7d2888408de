/*
 * Checks which loaders an input ends up asking, using the real classifier and the real adapters in
 * their routing order. One recording object stands behind all the loader ports; it notes calls in
 * a shared list and gives refusals or empty data, so a probe runs through its fallbacks and the
 * list shows the route in order. Other tests check inputs that must reach no loader and adapter
 * sets built with one loader left out.
 */
#include "browse_fakes.h"
#include "core/auth/cookie_lease_file.h"
#include "features/download_runtime/data/run_sources/cookie_leases.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/source_browse/data/source_browse_adapter_set.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Loaders that only record which one an input reached.
class RecordingLoaders final : public TikTokPostResolver,
                               public PlaylistRangeLoader,
                               public MediaInfoExtractor,
                               public ArticleMetadataSource,
                               public InstagramProfilePageLoader,
                               public YouTubeChannelLoader,
                               public YouTubeSearchPageLoader,
                               public FreshCookieLeases,
                               public std::enable_shared_from_this<RecordingLoaders> {
public:
    // Filled in call order, so comparing it also checks which loader was tried first. A data row
    // makes its own recorder and starts with an empty list.
    QStringList reached;

    SourceBrowseLoaders loaders() {
        // Works only while a shared pointer already owns the object, so a recorder has to be made
        // with make_shared, as the tests do.
        const auto self = shared_from_this();
        // The same object fills the eight slots, converted to the port type of each, so calls to
        // different ports land in one list.
        return {self, self, self, self, self, self, self, self};
    }

    QCoro::Task<GalleryDlInfo> resolvePost(QString, std::optional<QString>) override {
        reached << u"tiktok post"_s;
        throw refused(u"post"_s);
        // Not reached; it makes the function a coroutine, so the refusal is kept in the task and
        // appears when that is awaited.
        co_return GalleryDlInfo();
    }
    // This overload serves plain listings and the one taking a YouTubeChannelCall serves channels.
    // Their different labels show which port was used.
    QCoro::Task<PlaylistListingResult> loadRange(QString url, int startIndex, int,
                                                 std::optional<QString>) override {
        // The start index is part of the record, so a probe that begins at another position than 1
        // fails its row. The end index and the proxy are not recorded.
        reached << u"listing %1 from %2"_s.arg(url).arg(startIndex);
        // The failure is returned as a value, while resolvePost and extractInfo throw theirs, so
        // the routes pass through both ways of failing.
        co_return PlaylistListingResult::failure(PlainException(u"Playlist fetch failed: offline"_s));
    }
    QCoro::Task<YtDlpVideoInfo> extractInfo(QString, std::optional<QString>) override {
        reached << u"extraction"_s;
        throw refused(u"extraction"_s);
        co_return YtDlpVideoInfo();
    }
    QCoro::Task<ArticleVisualMetadata> load(QString, std::optional<QString>) override {
        reached << u"article"_s;
        // Succeeds with empty metadata, unlike the listing and the extraction; the route for an
        // unknown site goes on to those two after it.
        co_return ArticleVisualMetadata();
    }
    QCoro::Task<Result<InstagramProfilePage>> loadProfilePage(QString, int, int,
                                                              std::optional<QString>) override {
        reached << u"instagram profile"_s;
        co_return Result<InstagramProfilePage>::failure(refused(u"profile"_s));
    }
    QCoro::Task<Result<ChannelRangeLoad>> loadRange(YouTubeChannelCall call, int, int) override {
        reached << u"channel "_s + call.url;
        co_return Result<ChannelRangeLoad>::failure(refused(u"channel"_s));
    }
    // No row expects this label, so a first probe of a channel that also asked for its facts would
    // fail its row.
    QCoro::Task<Result<ChannelInfo>> loadMetadata(YouTubeChannelCall call) override {
        reached << u"channel facts "_s + call.url;
        co_return Result<ChannelInfo>::failure(refused(u"channel facts"_s));
    }
    QCoro::Task<Result<QList<YouTubeSearchResult>>> loadPlaylistsPage(YouTubeChannelCall call, int,
                                                                      int) override {
        // Likewise expected by no row: the channel row opens the shorts tab and must stay with the
        // range loader.
        reached << u"channel playlists "_s + call.url;
        co_return Result<QList<YouTubeSearchResult>>::failure(refused(u"channel playlists"_s));
    }
    QCoro::Task<Result<QList<YouTubeSearchResult>>> loadSearchPage(QString url, int, int,
                                                                   std::optional<QString>) override {
        reached << u"search "_s + url;
        co_return Result<QList<YouTubeSearchResult>>::failure(refused(u"search"_s));
    }
    // Hands out an empty lease without noting it, so asking for cookies doesn't show in the route.
    QCoro::Task<CookieLease> lease(QString) const override { co_return CookieLease(); }

private:
    static PlainException refused(const QString& what) { return PlainException(what + u" refused"_s); }
};

} // namespace

class SourceBrowseRoutingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inputsReachTheirAdapter_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("reached");
        QTest::newRow("tiktok post") << u"https://www.tiktok.com/@user/video/7398765432109876543"_s
                                     << QStringList{u"tiktok post"_s};
        QTest::newRow("tiktok creator") << u"https://www.tiktok.com/@user"_s
                                        << QStringList{u"listing https://www.tiktok.com/@user from 1"_s};
        // A playlist address stops at the listing: its failure isn't followed by a single
        // extraction, unlike the row of a single video below.
        QTest::newRow("youtube playlist")
            << u"https://www.youtube.com/playlist?list=PLabcdefghijk"_s
            << QStringList{u"listing https://www.youtube.com/playlist?list=PLabcdefghijk from 1"_s};
        QTest::newRow("instagram creator")
            << u"https://www.instagram.com/someone/"_s << QStringList{u"instagram profile"_s};
        QTest::newRow("youtube channel") << u"https://www.youtube.com/@name/shorts"_s
                                         << QStringList{u"channel https://www.youtube.com/@name/shorts"_s};
        // The listing is tried first, and the extraction follows once it has failed.
        QTest::newRow("youtube video")
            << u"https://www.youtube.com/watch?v=abcdefghijk"_s
            << QStringList{u"listing https://www.youtube.com/watch?v=abcdefghijk from 1"_s, u"extraction"_s};
        // The longest route: article metadata first, then a listing, then the extraction.
        QTest::newRow("page of an unknown site")
            << u"https://news.example.org/story"_s
            << QStringList{u"article"_s, u"listing https://news.example.org/story from 1"_s, u"extraction"_s};
        // Goes straight to the extraction, with neither an article nor a listing asked for.
        QTest::newRow("vimeo video") << u"https://vimeo.com/12345"_s << QStringList{u"extraction"_s};
        // Free text is turned into a results address with its spaces percent-encoded, while the
        // results page in the next row is passed on as it was given.
        QTest::newRow("free text") << u"cats and dogs"_s
                                   << QStringList{u"search https://www.youtube.com/results?search_query=cats%20and%20dogs"_s};
        QTest::newRow("results page") << u"https://www.youtube.com/results?search_query=lofi"_s
                                      << QStringList{u"search https://www.youtube.com/results?search_query=lofi"_s};
    }
    void inputsReachTheirAdapter() {
        QFETCH(QString, input);
        QFETCH(QStringList, reached);
        const auto recording = std::make_shared<RecordingLoaders>();
        SourceProbeCoordinatorFactory factory(
            [](const QString& text) { return UrlClassifierService().classifySource(text); },
            sourceBrowseAdaptersInRoutingOrder(recording->loaders()));
        // Checked before the probe, so an input that no adapter supports is told apart from one
        // whose loaders refused.
        QVERIFY(factory.supportsHint(factory.classify(input)));
        // The coordinator is a temporary that lives until the end of this statement, and waitTask
        // has finished the probe by then.
        const SourceProbeOutcome outcome = waitTask(factory.create()->probe(input));
        // Failed is the expected end for these rows, since the loaders give nothing usable; an
        // unsupported input would end in another state.
        QCOMPARE(toString(outcome.state), toString(SourceProbeState::failed));
        QCOMPARE(recording->reached, reached);
    }

    void inputsNoAdapterTakes_data() {
        QTest::addColumn<QString>("input");
        // A list parameter on a hashtag address doesn't make it a playlist; the next row has the
        // playlist path but no list parameter.
        QTest::newRow("instagram post list") << u"https://www.instagram.com/explore/tags/cats/?list=x"_s;
        QTest::newRow("youtube playlist path without list") << u"https://www.youtube.com/playlist"_s;
        QTest::newRow("two urls") << u"https://a.example.com/1\nhttps://b.example.com/2"_s;
    }
    void inputsNoAdapterTakes() {
        QFETCH(QString, input);
        const auto recording = std::make_shared<RecordingLoaders>();
        SourceProbeCoordinatorFactory factory(
            [](const QString& text) { return UrlClassifierService().classifySource(text); },
            sourceBrowseAdaptersInRoutingOrder(recording->loaders()));
        const SourceProbeOutcome outcome = waitTask(factory.create()->probe(input));
        QCOMPARE(toString(outcome.state), toString(SourceProbeState::unsupported));
        // Unsupported has to be decided from the hint alone, before a loader is asked.
        QVERIFY(recording->reached.isEmpty());
    }

    // The adapters cannot be built without one of their loaders: the build
    // fails there, naming the one left out.
    void namesTheMissingLoader_data() {
        using Unset = void (*)(SourceBrowseLoaders&);
        // The column holds plain function pointers. The lambdas capture nothing, so they convert
        // to that type, and the Unset wrapper picks the parameter type for their auto argument.
        QTest::addColumn<Unset>("unset");
        QTest::addColumn<QString>("port");
        // The port column is the name of the interface type, not of the field that is reset.
        QTest::newRow("tiktok posts")
            << Unset([](auto& l) { l.tiktokPosts.reset(); }) << u"TikTokPostResolver"_s;
        QTest::newRow("playlists") << Unset([](auto& l) { l.playlists.reset(); }) << u"PlaylistRangeLoader"_s;
        QTest::newRow("media") << Unset([](auto& l) { l.media.reset(); }) << u"MediaInfoExtractor"_s;
        QTest::newRow("articles") << Unset([](auto& l) { l.articles.reset(); }) << u"ArticleMetadataSource"_s;
        QTest::newRow("instagram profiles")
            << Unset([](auto& l) { l.instagramProfiles.reset(); }) << u"InstagramProfilePageLoader"_s;
        QTest::newRow("channels") << Unset([](auto& l) { l.channels.reset(); }) << u"YouTubeChannelLoader"_s;
        QTest::newRow("search pages")
            << Unset([](auto& l) { l.searchPages.reset(); }) << u"YouTubeSearchPageLoader"_s;
        QTest::newRow("fresh cookies")
            << Unset([](auto& l) { l.freshCookies.reset(); }) << u"FreshCookieLeases"_s;
    }
    void namesTheMissingLoader() {
        using Unset = void (*)(SourceBrowseLoaders&);
        // The type has to be the same as the column's, because QFETCH checks the two against each
        // other; that is why both functions declare the same alias.
        QFETCH(Unset, unset);
        QFETCH(QString, port);
        // The recorder is a temporary, but the pointers in loaders keep it alive. After one is
        // reset, seven are still set, so only that port can be the missing one.
        SourceBrowseLoaders loaders = std::make_shared<RecordingLoaders>()->loaders();
        unset(loaders);
        // Only the building of the adapters is run; no input is probed.
        const QString message =
            missingPortMessage([&loaders] { sourceBrowseAdaptersInRoutingOrder(loaders); });
        QVERIFY2(namesMissingPort(message, port), qPrintable(message));
    }
};

KORVEL_TEST_CLASS(SourceBrowseRoutingTest);
#include "tst_source_browse_routing.moc"
