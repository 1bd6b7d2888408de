/*
 * Drives ExtractorFreshLinkSource with a fake gallery-dl whose answers the test scripts, so no
 * network or tool is needed. A test sets the resolver function on the shared fake, awaits
 * tikTokPostItems through waitTask, and then reads the items, the error or the addresses the fake
 * noted down. init builds the fake and the source afresh, so nothing a test scripts or records
 * reaches the next one.
 */
#include "../../extraction/domain/usecases/extraction_fakes.h"
#include "features/downloads/data/extractor_fresh_link_source.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

// The fresh link source over the scripted gallery-dl resolver and a real
// extraction use case.
class ExtractorFreshLinkSourceTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeGalleryDl> m_galleryDl;
    std::shared_ptr<ExtractorFreshLinkSource> m_source;

private Q_SLOTS:
    // Qt Test calls this slot before each test function.
    void init() {
        ExtractVideoInfoUseCase::Dependencies deps = scriptedDependencies();
        // The same fake goes to the source and, through deps, to the use case. The cast gives back
        // its concrete type, whose resolver and resolverUrls the tests need.
        m_galleryDl = std::static_pointer_cast<FakeGalleryDl>(deps.galleryDl);
        m_source =
            std::make_shared<ExtractorFreshLinkSource>(m_galleryDl, ExtractVideoInfoUseCase::create(deps));
    }

    void aPostsItemsComeInTheResolversOrder() {
        m_galleryDl->resolver = [](const QString&) {
            GalleryDlInfo info;
            GalleryDlItem hd{.index = 1, .url = u"https://v.example/hd.mp4"_s, .extension = u"mp4"_s};
            hd.label = u"HD no watermark"_s;
            hd.filesize = 10;
            GalleryDlItem cover{.index = 2, .url = u"https://v.example/cover.jpg"_s, .extension = u"jpg"_s};
            info.items = {hd, cover};
            return info;
        };
        const auto post = u"https://www.tiktok.com/@a/video/7234567890123"_s;
        const Result<QList<ResolvedMediaItem>> items = waitTask(m_source->tikTokPostItems(post));
        QVERIFY(items.isSuccess());
        const QList<ResolvedMediaItem> list = *items.dataOrNull();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].index, 1);
        QCOMPARE(list[0].url, u"https://v.example/hd.mp4"_s);
        QCOMPARE(list[0].extension, u"mp4"_s);
        QCOMPARE(list[0].label, std::optional<QString>(u"HD no watermark"_s));
        QCOMPARE(list[1].index, 2);
        // The cover was scripted without a label, so the item must carry an empty optional and not
        // an empty string.
        QVERIFY(!list[1].label);
        // Comparing the whole list proves one single call, with the address passed on unaltered.
        QCOMPARE(m_galleryDl->resolverUrls, QStringList{post});
    }

    void aResolverFailureIsTheAnswer() {
        const Result<QList<ResolvedMediaItem>> items =
            waitTask(m_source->tikTokPostItems(u"https://www.tiktok.com/@a/video/7234567890123"_s));
        QVERIFY(items.isFailure());
        // The exception must arrive with its own type, since callers tell failures apart by it.
        QVERIFY_THROWS_EXCEPTION(GalleryDlException, std::rethrow_exception(items.exceptionOrNull()));
    }

    void bothExtractorsAreRequired() {
        const ExtractVideoInfoUseCase::Dependencies deps = scriptedDependencies();
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ExtractorFreshLinkSource(nullptr, ExtractVideoInfoUseCase::create(deps)));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ExtractorFreshLinkSource(deps.galleryDl, nullptr));
    }
};

KORVEL_TEST_CLASS(ExtractorFreshLinkSourceTest);
#include "tst_extractor_fresh_link_source.moc"
