#include "browse_fakes.h"
#include "core/auth/cookie_lease_file.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/source_browse/data/source_browse_adapter_set.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Loaders that only record which one an input reached.
struct RecordingLoaders {
    QStringList reached;

    SourceBrowseLoaders loaders() {
        SourceBrowseLoaders loaders;
        const auto fail = [](const QString& what) { return PlainException(what + u" refused"_s); };
        loaders.resolveTikTokPost = [this, fail](QString,
                                                 std::optional<QString>) -> QCoro::Task<GalleryDlInfo> {
            reached << u"tiktok post"_s;
            throw fail(u"post"_s);
            co_return GalleryDlInfo();
        };
        loaders.listPlaylist = [this](QString url, int startIndex,
                                      int) -> QCoro::Task<PlaylistListingResult> {
            reached << u"listing %1 from %2"_s.arg(url).arg(startIndex);
            co_return PlaylistListingResult::failure(PlainException(u"Playlist fetch failed: offline"_s));
        };
        loaders.extractMedia = [this, fail](QString) -> QCoro::Task<YtDlpVideoInfo> {
            reached << u"extraction"_s;
            throw fail(u"extraction"_s);
            co_return YtDlpVideoInfo();
        };
        loaders.loadArticleMetadata = [this](QString,
                                             std::optional<QString>) -> QCoro::Task<ArticleVisualMetadata> {
            reached << u"article"_s;
            co_return ArticleVisualMetadata();
        };
        loaders.loadInstagramProfile =
            [this, fail](QString, int, int,
                         std::optional<QString>) -> QCoro::Task<Result<InstagramProfilePage>> {
            reached << u"instagram profile"_s;
            co_return Result<InstagramProfilePage>::failure(fail(u"profile"_s));
        };
        loaders.channel.range = [this, fail](LegacyYouTubeChannelBrowseAdapter::Call call, int,
                                             int) -> QCoro::Task<Result<ChannelRangeLoad>> {
            reached << u"channel "_s + call.url;
            co_return Result<ChannelRangeLoad>::failure(fail(u"channel"_s));
        };
        loaders.searchPage = [this, fail](QString url, int, int,
                                          std::optional<QString>) -> QCoro::Task<Result<QList<YouTubeSearchResult>>> {
            reached << u"search "_s + url;
            co_return Result<QList<YouTubeSearchResult>>::failure(fail(u"search"_s));
        };
        loaders.refreshCookies = [](QString) -> QCoro::Task<std::shared_ptr<const CookieLeaseFile>> {
            co_return std::shared_ptr<const CookieLeaseFile>();
        };
        return loaders;
    }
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
        QTest::newRow("youtube playlist")
            << u"https://www.youtube.com/playlist?list=PLabcdefghijk"_s
            << QStringList{u"listing https://www.youtube.com/playlist?list=PLabcdefghijk from 1"_s};
        QTest::newRow("instagram creator")
            << u"https://www.instagram.com/someone/"_s << QStringList{u"instagram profile"_s};
        QTest::newRow("youtube channel") << u"https://www.youtube.com/@name/shorts"_s
                                         << QStringList{u"channel https://www.youtube.com/@name/shorts"_s};
        QTest::newRow("youtube video")
            << u"https://www.youtube.com/watch?v=abcdefghijk"_s
            << QStringList{u"listing https://www.youtube.com/watch?v=abcdefghijk from 1"_s, u"extraction"_s};
        QTest::newRow("page of an unknown site")
            << u"https://news.example.org/story"_s
            << QStringList{u"article"_s, u"listing https://news.example.org/story from 1"_s, u"extraction"_s};
        QTest::newRow("vimeo video") << u"https://vimeo.com/12345"_s << QStringList{u"extraction"_s};
        QTest::newRow("free text") << u"cats and dogs"_s
                                   << QStringList{u"search https://www.youtube.com/results?search_query=cats%20and%20dogs"_s};
        QTest::newRow("results page") << u"https://www.youtube.com/results?search_query=lofi"_s
                                      << QStringList{u"search https://www.youtube.com/results?search_query=lofi"_s};
    }
    void inputsReachTheirAdapter() {
        QFETCH(QString, input);
        QFETCH(QStringList, reached);
        RecordingLoaders recording;
        SourceProbeCoordinatorFactory factory(
            [](const QString& text) { return UrlClassifierService().classifySource(text); },
            sourceBrowseAdaptersInRoutingOrder(recording.loaders()));
        QVERIFY(factory.supportsHint(factory.classify(input)));
        const SourceProbeOutcome outcome = waitTask(factory.create()->probe(input));
        QCOMPARE(toString(outcome.state), toString(SourceProbeState::failed));
        QCOMPARE(recording.reached, reached);
    }

    void inputsNoAdapterTakes_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("instagram post list") << u"https://www.instagram.com/explore/tags/cats/?list=x"_s;
        QTest::newRow("youtube playlist path without list") << u"https://www.youtube.com/playlist"_s;
        QTest::newRow("two urls") << u"https://a.example.com/1\nhttps://b.example.com/2"_s;
    }
    void inputsNoAdapterTakes() {
        QFETCH(QString, input);
        RecordingLoaders recording;
        SourceProbeCoordinatorFactory factory(
            [](const QString& text) { return UrlClassifierService().classifySource(text); },
            sourceBrowseAdaptersInRoutingOrder(recording.loaders()));
        const SourceProbeOutcome outcome = waitTask(factory.create()->probe(input));
        QCOMPARE(toString(outcome.state), toString(SourceProbeState::unsupported));
        QVERIFY(recording.reached.isEmpty());
    }
};

KORVEL_TEST_CLASS(SourceBrowseRoutingTest);
#include "tst_source_browse_routing.moc"
