/*
 * Checks four adapters that turn loader answers into a SourceBrowseResult: TikWM posts, direct
 * links, Instagram authors and TikTok authors. The two road structs own the scripted answers and
 * call counters and build an adapter over them. A test sets an answer, probes, waits for the
 * coroutine with waitTask and compares the result. Many tests also check which loaders were asked,
 * because the direct adapter chooses between the article page, a listing and a single extraction.
 * Answers are read when a loader is called, so a test can set them after the adapter exists.
 */
#include "browse_fakes.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/source_browse/data/legacy_direct_media_browse_adapter.h"
#include "features/source_browse/data/legacy_instagram_author_browse_adapter.h"
#include "features/source_browse/data/legacy_tiktok_author_browse_adapter.h"
#include "features/source_browse/data/tikwm_direct_media_browse_adapter.h"
#include "features/source_browse/domain/source_browse_exception.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Its host matches no known platform, so a probe reads the article page before it tries a listing.
const QString kDirectArticle = u"https://news.example.org/story"_s;
const QString kDirectYouTubeVideo = u"https://www.youtube.com/watch?v=abcdefghijk"_s;

// The post's own URL holds an ID that no row of the ID test expects. An adapter that took the ID
// from here would fail those rows, including the one where no ID may be found. An empty list of
// names leaves the post without items.
GalleryDlInfo tiktokPost(const QStringList& fileNames) {
    GalleryDlInfo info;
    info.url = u"https://www.tiktok.com/@user/video/7300000000000000001"_s;
    info.title = u"A post"_s;
    info.uploader = u"user"_s;
    for (const QString& name : fileNames) {
        GalleryDlItem item;
        item.filename = name;
        info.items.append(item);
    }
    return info;
}

// A TikWM adapter over one scripted post. Posts keeps a raw pointer back to this struct, so a road
// must stay where it was built: a copy or a moved road would still share an adapter that reads the
// first one.
struct TikwmRoad {
    class Posts final : public TikTokPostResolver {
    public:
        explicit Posts(TikwmRoad* road)
            : m_road(road) {}
        // Ignores the link and the proxy and counts the call. It returns a copy, so the test can
        // still compare the result with road.answer afterwards.
        QCoro::Task<GalleryDlInfo> resolvePost(QString, std::optional<QString>) override {
            ++m_road->calls;
            co_return GalleryDlInfo(m_road->answer);
        }

    private:
        TikwmRoad* m_road;
    };

    GalleryDlInfo answer;
    int calls = 0;
    // Stays the last member: members are initialized in order of declaration, so the answer and
    // the counter exist before the adapter that reaches them.
    std::shared_ptr<TikwmDirectMediaBrowseAdapter> adapter =
        std::make_shared<TikwmDirectMediaBrowseAdapter>(std::make_shared<Posts>(this));
};

// The direct adapter over a scripted listing, extraction and article page.
struct DirectRoad {
    class Articles final : public ArticleMetadataSource {
    public:
        explicit Articles(DirectRoad* road)
            : m_road(road) {}
        // Only counts the read and copies the article; the link and the proxy passed in are not
        // recorded.
        QCoro::Task<ArticleVisualMetadata> load(QString, std::optional<QString>) override {
            ++m_road->articleReads;
            co_return ArticleVisualMetadata(m_road->article);
        }

    private:
        DirectRoad* m_road;
    };

    // The listing and the extractor must be declared before the adapter, whose initializer calls
    // loader() and extractor() on them.
    FakeListing listing;
    FakeExtractor extractor;
    ArticleVisualMetadata article;
    int articleReads = 0;
    std::shared_ptr<LegacyDirectMediaBrowseAdapter> adapter =
        std::make_shared<LegacyDirectMediaBrowseAdapter>(listing.loader(), extractor.extractor(),
                                                         std::make_shared<Articles>(this));

    // Unless a test scripts a listing, it fails with this text. Two tests build on that: a YouTube
    // link on page 1 then falls back to single extraction, while on page 2 this failure is itself
    // the result.
    DirectRoad() {
        listing.answer = [](const FakeListing::Call&) {
            return PlaylistListingResult::failure(PlainException(u"Playlist fetch failed: nothing listed"_s));
        };
    }
    // Sends no proxy of its own, so the proxy test builds its request by hand. waitTask returns
    // only once the probe is done, which makes the call counters final when this returns.
    Result<SourceBrowseResult> probe(const QString& input, int pageNumber = 1,
                                     std::optional<QString> cursor = std::nullopt) {
        return waitTask(adapter->probe(browseRequest(input, pageNumber, std::move(cursor))));
    }
};

// Numbers start at 1, as in the expected IDs and titles. Each URL carries a query and a fragment
// so that tests can tell where they are kept (the entry's canonical URL) and where they are
// dropped (its canonical ID).
QList<StructuredArticleMediaCandidate> structuredVideos(int count) {
    QList<StructuredArticleMediaCandidate> candidates;
    for (int i = 1; i <= count; ++i) {
        StructuredArticleMediaCandidate candidate;
        candidate.contentUrl = u"https://cdn.example.org/v%1.mp4?token=x#t=1"_s.arg(i);
        candidates.append(candidate);
    }
    return candidates;
}

// A profile whose pages the test scripts.
class ScriptedProfiles final : public InstagramProfilePageLoader {
public:
    using Answer = std::function<Result<InstagramProfilePage>(int startIndex, int endIndex)>;
    // The callback runs during the probe and may capture a test's locals by reference, so the
    // probe has to be waited for within that test.
    explicit ScriptedProfiles(Answer answer)
        : m_answer(std::move(answer)) {}
    QCoro::Task<Result<InstagramProfilePage>> loadProfilePage(QString, int startIndex, int endIndex,
                                                              std::optional<QString>) override {
        co_return m_answer(startIndex, endIndex);
    }

private:
    Answer m_answer;
};

// An exception_ptr can't be inspected directly, so it is rethrown and caught by type. Anything but
// a SourceBrowseException gives nullopt, which the tests read as "left untyped". The pointer must
// not be null, since rethrowing a null one is undefined.
std::optional<SourceBrowseFailureKind> directFailureKind(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SourceBrowseException& failure) {
        return failure.kind();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

class AuthorAndDirectAdaptersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tiktokPostIdComesFromFilesOrPath_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("id");
        // The link holds no ID and neither does cover.jpg, so the ID must come from the second
        // file: 7312345678901234567_hd.mp4 gives the digits before the underscore.
        QTest::newRow("file names") << u"https://vm.tiktok.com/ZMabc/"_s
                                    << QStringList{u"cover.jpg"_s, u"7312345678901234567_hd.mp4"_s}
                                    << u"7312345678901234567"_s;
        // The file name starts with digits too, but 1234 is not taken for a post ID. The path's
        // number is used instead, without the query after it.
        QTest::newRow("video path") << u"https://www.tiktok.com/@user/video/7398765432109876543?lang=en"_s
                                    << QStringList{u"1234_short.mp4"_s} << u"7398765432109876543"_s;
        QTest::newRow("short link without either")
            << u"https://vm.tiktok.com/ZMabc/"_s << QStringList() << QString();
    }
    void tiktokPostIdComesFromFilesOrPath() {
        QFETCH(QString, input);
        QFETCH(QStringList, files);
        QFETCH(QString, id);
        TikwmRoad road;
        road.answer = tiktokPost(files);
        SourceBrowseRequest request = browseRequest(input);
        QVERIFY(road.adapter->supports(request.hint));
        const Result<SourceBrowseResult> result = waitTask(road.adapter->probe(request));
        // An empty id column marks the row that must fail. It returns here because dataOrThrow
        // would throw on a failed result.
        if (id.isEmpty()) {
            QCOMPARE(browseFailureMessage(result.exceptionOrNull()),
                     u"TikWM returned no canonical TikTok post ID"_s);
            return;
        }
        const SourceBrowseResult& post = result.dataOrThrow();
        QCOMPARE(post.page.entries.first().canonicalId, id);
        // The entry keeps the link as it was entered, even with ?lang=en, while the result's
        // canonical URL is the one the resolver returned.
        QCOMPARE(post.page.entries.first().url, input);
        QCOMPARE(post.canonicalUrl, std::optional(road.answer.url));
        QCOMPARE(post.publisher, std::optional(SourcePublisher{u"user"_s}));
        // Compares the whole set, so an added capability such as paging fails here as well.
        QCOMPARE(post.capabilities, (std::set{SourceCapability::select, SourceCapability::directDownload}));
    }

    // Posts and single media have no page after the first.
    void singleSourcesHaveNoLaterPage_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QString>("message");
        const QString post = u"https://www.tiktok.com/@user/video/7398765432109876543"_s;
        // Either a page number above 1 or a cursor counts as a later page. An empty cursor column
        // stands for no cursor at all.
        QTest::newRow("post, page 2") << post << 2 << QString() << u"A TikTok post has no later page"_s;
        QTest::newRow("post, cursor") << post << 1 << u"c"_s << u"A TikTok post has no later page"_s;
        QTest::newRow("vimeo, page 2")
            << u"https://vimeo.com/12345"_s << 2 << QString() << u"Direct media has no later page"_s;
        // Unlike the other rows, a YouTube link may lead to a listing with more pages, so the
        // listing is asked first and its failure is what comes back.
        QTest::newRow("unlisted youtube video, page 2")
            << kDirectYouTubeVideo << 2 << QString() << u"Playlist fetch failed: nothing listed"_s;
    }
    void singleSourcesHaveNoLaterPage() {
        QFETCH(QString, input);
        QFETCH(int, pageNumber);
        QFETCH(QString, cursor);
        QFETCH(QString, message);
        TikwmRoad tikwm;
        DirectRoad direct;
        const SourceBrowseRequest request =
            browseRequest(input, pageNumber, cursor.isEmpty() ? std::nullopt : std::optional(cursor));
        // The TikWM adapter gets the link if it supports it, and the direct adapter gets the rest,
        // so one test body covers both.
        const Result<SourceBrowseResult> result = tikwm.adapter->supports(request.hint)
                                                      ? waitTask(tikwm.adapter->probe(request))
                                                      : waitTask(direct.adapter->probe(request));
        QCOMPARE(browseFailureMessage(result.exceptionOrNull()), message);
        // A later page must be refused before a post is resolved, and the direct adapter must not
        // fall back to single extraction for it either.
        QCOMPARE(tikwm.calls, 0);
        QVERIFY(direct.extractor.calls.isEmpty());
    }

    void articleStructuredMediaIsPaged_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<bool>("paged");
        // Pages hold 20 entries. Three candidates fit on one page, so there is no cursor and no
        // paging capability. With 45, page 1 holds 1 to 20 and its cursor names the 20 already
        // given, while page 3 holds 41 to 45 and ends the list.
        QTest::newRow("three") << 3 << 1 << 3 << QString() << false;
        QTest::newRow("45, page 1") << 45 << 1 << 20 << u"structured:20"_s << true;
        QTest::newRow("45, page 3") << 45 << 3 << 5 << QString() << true;
    }
    void articleStructuredMediaIsPaged() {
        QFETCH(int, count);
        QFETCH(int, pageNumber);
        QFETCH(int, entries);
        QFETCH(QString, cursor);
        QFETCH(bool, paged);
        DirectRoad road;
        road.article.structuredMedia = structuredVideos(count);
        // Page 3 is asked for by number alone, without the cursor of page 2.
        const SourceBrowseResult result = road.probe(kDirectArticle, pageNumber).dataOrThrow();
        QCOMPARE(result.page.entries.size(), entries);
        // Enums are compared through toString here and below, so that a failed check prints names.
        QCOMPARE(toString(result.kind), toString(SourceKind::fixedCollection));
        QCOMPARE(result.page.nextCursor, cursor.isEmpty() ? std::nullopt : std::optional(cursor));
        QCOMPARE(result.page.hasMore, std::optional(!cursor.isEmpty()));
        // Paging describes the source and not the current page: page 3 of 45 still has the
        // capability although nothing follows it.
        QCOMPARE(result.supports(SourceCapability::page), paged);
        QVERIFY(result.supports(SourceCapability::downloadEntire));
        QCOMPARE(result.totalCount, std::optional(count));
        const int first = (pageNumber - 1) * 20 + 1;
        QCOMPARE(result.page.entries.first().canonicalId,
                 u"structured:%1:https://cdn.example.org/v%1.mp4"_s.arg(first));
        QCOMPARE(result.page.entries.first().title, u"Media %1"_s.arg(first));
        // Media found in the article settles the probe, so neither a listing nor an extraction may
        // run.
        QVERIFY(road.listing.calls.isEmpty());
        QVERIFY(road.extractor.calls.isEmpty());
    }

    // One candidate is the edge between the two kinds: it gives single media titled after the
    // article, where several give a collection titled "Media 1" and so on.
    void articleWithOneStructuredVideoIsSingleMedia() {
        DirectRoad road;
        road.article.structuredMedia = structuredVideos(1);
        road.article.title = u"The story"_s;
        const SourceBrowseResult result = road.probe(kDirectArticle).dataOrThrow();
        QCOMPARE(toString(result.kind), toString(SourceKind::singleMedia));
        QCOMPARE(result.page.entries.size(), 1);
        // The media's own address, with its query and fragment, becomes the canonical URL, while
        // the entry's url stays the article the user entered.
        QCOMPARE(result.page.entries.first().canonicalUrl, road.article.structuredMedia.first().contentUrl);
        QCOMPARE(result.page.entries.first().url, kDirectArticle);
        QCOMPARE(result.page.entries.first().title, u"The story"_s);
    }

    // A YouTube video URL's listing decides between one video and a collection without a second extraction.
    void youtubeListingShapesTheResult_data() {
        QTest::addColumn<int>("videos");
        QTest::addColumn<SourceKind>("kind");
        QTest::newRow("one video, no id or count") << 1 << SourceKind::singleMedia;
        QTest::newRow("two videos") << 2 << SourceKind::fixedCollection;
    }
    void youtubeListingShapesTheResult() {
        QFETCH(int, videos);
        QFETCH(SourceKind, kind);
        DirectRoad road;
        road.listing.answer = [videos](const FakeListing::Call&) {
            // The empty PlaylistInfo carries neither an ID nor a count, so the number of listed
            // videos alone decides the kind.
            return PlaylistListingResult::success({PlaylistInfo(), browseVideos(1, videos)});
        };
        const SourceBrowseResult result = road.probe(kDirectYouTubeVideo).dataOrThrow();
        QCOMPARE(toString(result.kind), toString(kind));
        QCOMPARE(result.page.entries.size(), videos);
        QCOMPARE(result.page.entries.first().publisher, std::optional(SourcePublisher{u"Channel"_s}));
        // One listed video must be enough for a single media result; asking the extractor too
        // would run a second extraction for the same link.
        QVERIFY(road.extractor.calls.isEmpty());
        QCOMPARE(road.articleReads, 0);
    }

    // Videos of a page of an unknown site without thumbnails take the article's images, read once.
    void unknownSiteListingTakesArticleImages() {
        DirectRoad road;
        // Images are matched to videos by position. The article has no structured media, so the
        // probe goes on to the listing after reading it.
        road.article.videoPosterUrls = {u"https://news.example.org/a.jpg"_s,
                                        u"https://news.example.org/b.jpg"_s,
                                        u"https://news.example.org/c.jpg"_s, std::nullopt};
        road.listing.answer = [](const FakeListing::Call&) {
            QList<PlaylistVideo> videos = browseVideos(1, 4);
            // Video 0 has no thumbnail and video 2 a blank one, and both count as missing. They
            // take a.jpg and c.jpg, the images at their own positions. Video 1 keeps its own
            // thumbnail, so b.jpg stays unused and is not moved on to video 2.
            videos[0].thumbnail.reset();
            videos[2].thumbnail = u" "_s;
            return PlaylistListingResult::success({PlaylistInfo(), videos});
        };
        const SourceBrowseResult result = road.probe(kDirectArticle).dataOrThrow();
        // The same read serves the search for structured media and the thumbnails, so the page is
        // not loaded twice.
        QCOMPARE(road.articleReads, 1);
        QCOMPARE(result.page.entries.at(0).thumbnail, std::optional(u"https://news.example.org/a.jpg"_s));
        QCOMPARE(result.page.entries.at(1).thumbnail, browseVideo(u"v2"_s).thumbnail);
        QCOMPARE(result.page.entries.at(2).thumbnail, std::optional(u"https://news.example.org/c.jpg"_s));
        QCOMPARE(toString(result.platform), toString(VideoPlatform::unknown));
        QCOMPARE(toString(result.kind), toString(SourceKind::fixedCollection));
        // The listing reports no total, and the four videos received must not be passed off as
        // one.
        QVERIFY(result.supports(SourceCapability::unknownTotal));
    }

    void singleExtractionOfAKnownSite() {
        DirectRoad road;
        road.extractor.answer = [](const QString&) {
            YtDlpVideoInfo info = extractedVideo(u"12345"_s);
            info.webpageUrl = u"https://vimeo.com/12345"_s;
            // An upcoming stream already counts as live for the capabilities, which is what the
            // watchLive check below relies on.
            info.liveStatus = u"is_upcoming"_s;
            info.availability = u"public"_s;
            return std::optional(info);
        };
        const SourceBrowseResult result = road.probe(u"https://vimeo.com/12345"_s).dataOrThrow();
        // A link of a known site goes straight to single extraction, without a listing first.
        QVERIFY(road.listing.calls.isEmpty());
        QCOMPARE(toString(result.platform), toString(VideoPlatform::vimeo));
        QCOMPARE(toString(result.kind), toString(SourceKind::singleMedia));
        QCOMPARE(result.page.entries.first().rawAvailability, std::optional(u"public"_s));
        QVERIFY(result.supports(SourceCapability::watchLive));

        // Replaces the answer on the same road. An ID made only of spaces must count as missing
        // and fail the probe, as it could not identify the entry.
        road.extractor.answer = [](const QString&) { return std::optional(extractedVideo(u"  "_s)); };
        QCOMPARE(browseFailureMessage(road.probe(u"https://vimeo.com/12345"_s).exceptionOrNull()),
                 u"Extractor returned no canonical ID"_s);
    }

    // The runs that look at the link, its listing and its single extraction, go through the request's proxy.
    void directRunsTakeTheRequestsProxy_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("listings");
        // The column gives the listings expected before extraction. The first two links try one,
        // which fails by the road's default, and then fall back to extraction; the Vimeo link
        // skips it.
        QTest::newRow("unknown site") << kDirectArticle << 1;
        QTest::newRow("youtube video") << kDirectYouTubeVideo << 1;
        QTest::newRow("known site") << u"https://vimeo.com/12345"_s << 0;
    }
    void directRunsTakeTheRequestsProxy() {
        QFETCH(QString, input);
        QFETCH(int, listings);
        DirectRoad road;
        // Without this answer the fallback would have no video to return, and the run could not
        // reach the proxy checks as a success.
        road.extractor.answer = [](const QString&) { return std::optional(extractedVideo(u"12345"_s)); };
        SourceBrowseRequest request = browseRequest(input);
        request.proxyUrl = u"http://127.0.0.1:3128"_s;
        const Result<SourceBrowseResult> result = waitTask(road.adapter->probe(request));
        if (result.isFailure())
            QFAIL(qPrintable(browseFailureMessage(result.exceptionOrNull())));
        // Checked before the loop, which would pass without comparing anything if no listing had
        // been made.
        QCOMPARE(road.listing.calls.size(), listings);
        for (const FakeListing::Call& call : std::as_const(road.listing.calls))
            QCOMPARE(call.proxyUrl, request.proxyUrl);
        // Comparing the whole list proves two things: exactly one extraction ran, and it was given
        // the request's proxy.
        QCOMPARE(road.extractor.proxies, QList<std::optional<QString>>{request.proxyUrl});
    }

    void authorFailuresBecomeTyped_data() {
        QTest::addColumn<bool>("instagram");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<SourceBrowseFailureKind>>("kind");
        QTest::newRow("instagram 401") << true << u"HTTP Error 401: Unauthorized"_s
                                       << std::optional(SourceBrowseFailureKind::authenticationRequired);
        // An empty kind means the error has no typed meaning for the adapter and must come back
        // unchanged.
        QTest::newRow("instagram other") << true << u"Instagram profile extraction timed out"_s
                                         << std::optional<SourceBrowseFailureKind>();
        // Written in capitals to show that the text is matched without regard to case.
        QTest::newRow("tiktok secondary id in capitals")
            << false << u"ERROR: UNABLE TO EXTRACT SECONDARY USER ID"_s
            << std::optional(SourceBrowseFailureKind::sourceUnavailable);
        QTest::newRow("tiktok other")
            << false << u"Playlist fetch failed: timed out"_s << std::optional<SourceBrowseFailureKind>();
    }
    void authorFailuresBecomeTyped() {
        QFETCH(bool, instagram);
        QFETCH(QString, text);
        QFETCH(std::optional<SourceBrowseFailureKind>, kind);
        const std::exception_ptr error = std::make_exception_ptr(PlainException(text));
        const std::exception_ptr normalized =
            instagram ? LegacyInstagramAuthorBrowseAdapter::normalizedFailure(error)
                      : LegacyTikTokAuthorBrowseAdapter::normalizedFailure(error);
        QVERIFY(directFailureKind(normalized) == kind);
        // Two exception pointers are equal only if they refer to the same exception object, so a
        // copy or a wrapper with the same text would fail here.
        if (!kind)
            QCOMPARE(normalized, error);
        // This error is recognized by its type: the text "private" holds none of the wording of
        // the 401 row. The check does not depend on the row and runs for each of them.
        const std::exception_ptr loginRequired =
            std::make_exception_ptr(GalleryDlException(GalleryDlErrorType::loginRequired, u"private"_s));
        QVERIFY(directFailureKind(LegacyInstagramAuthorBrowseAdapter::normalizedFailure(loginRequired)) ==
                SourceBrowseFailureKind::authenticationRequired);
    }

    void instagramPublisherIsTheHandle_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("publisher");
        QTest::newRow("username") << u"someone"_s << u"@someone"_s;
        // An empty column leaves page.username unset. The publisher is then the page title as it
        // stands, without the @ put before a handle.
        QTest::newRow("no username") << QString() << u"Some One"_s;
    }
    void instagramPublisherIsTheHandle() {
        QFETCH(QString, username);
        QFETCH(QString, publisher);
        QList<std::pair<int, int>> ranges;
        const auto adapter = std::make_shared<LegacyInstagramAuthorBrowseAdapter>(
            std::make_shared<ScriptedProfiles>([&](int startIndex, int endIndex) {
                ranges.append({startIndex, endIndex});
                InstagramProfilePage page;
                page.profileUrl = u"https://www.instagram.com/someone/"_s;
                page.title = u"Some One"_s;
                if (!username.isEmpty())
                    page.username = username;
                // Both ends of the range are included. Every position asked for gets a post, so
                // this profile never runs out, whatever the adapter requests.
                for (int position = startIndex; position <= endIndex; ++position) {
                    InstagramProfilePost post;
                    post.id = u"p%1"_s.arg(position);
                    post.permalink = u"https://www.instagram.com/p/p%1/"_s.arg(position);
                    post.title = u"Instagram post"_s;
                    page.posts.append(post);
                }
                return Result<InstagramProfilePage>::success(page);
            }));
        const SourceBrowseResult result =
            waitTask(adapter->probe(browseRequest(u"https://www.instagram.com/someone/"_s))).dataOrThrow();
        // The adapter asks for posts 1 to 21 to fill a page of 20. The extra post is not shown;
        // its presence is what makes hasMore true without a second request.
        QCOMPARE(ranges, (QList<std::pair<int, int>>{{1, 21}}));
        QCOMPARE(result.publisher, std::optional(SourcePublisher{publisher}));
        QCOMPARE(result.page.entries.size(), 20);
        QCOMPARE(result.page.entries.first().publisher, result.publisher);
        QCOMPARE(result.page.entries.first().canonicalUrl, u"https://www.instagram.com/p/p1/"_s);
        QCOMPARE(result.page.hasMore, std::optional(true));
        QCOMPARE(toString(result.kind), toString(SourceKind::author));
    }

    // A blank profile thumbnail counts as missing, so the result takes the one of the first listed
    // post. The listing's title serves as the publisher, on the result's entries too.
    void tiktokAuthorThumbnailFallsBackToItsPosts() {
        FakeListing listing;
        listing.answer = [](const FakeListing::Call& call) {
            PlaylistInfo info;
            info.title = u"creator"_s;
            info.thumbnail = u"  "_s;
            PlaylistListingResult listed = listedRange(call, 3, info);
            return listed;
        };
        const auto adapter = std::make_shared<LegacyTikTokAuthorBrowseAdapter>(listing.loader());
        const SourceBrowseResult result =
            waitTask(adapter->probe(browseRequest(u"https://www.tiktok.com/@creator"_s))).dataOrThrow();
        QCOMPARE(result.thumbnail, browseVideo(u"v1"_s).thumbnail);
        QCOMPARE(toString(result.platform), toString(VideoPlatform::tiktok));
        QCOMPARE(toString(result.page.entries.first().platform), toString(VideoPlatform::tiktok));
        QCOMPARE(result.page.entries.first().publisher, std::optional(SourcePublisher{u"creator"_s}));
        // The listing is scripted with 3 videos, far from filling a page, so nothing more may be
        // promised.
        QCOMPARE(result.page.hasMore, std::optional(false));
        // The scripted info sets no ID, and the adapter must leave it empty instead of making one
        // up from the title or the link.
        QCOMPARE(result.canonicalId, std::nullopt);
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so its moc output has to be included here,
// after the class is complete.
KORVEL_TEST_CLASS(AuthorAndDirectAdaptersTest);
#include "tst_author_direct_adapters.moc"
