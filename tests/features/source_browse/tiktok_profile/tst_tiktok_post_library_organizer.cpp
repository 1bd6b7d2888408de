/*
 * Checks the folder name a post gets, when the organizer hands its action a scope with a new
 * folder, when it reuses an existing one, and that an unused one goes away. request() turns a
 * brand and a file count into the organizer's input, and organise() runs it with an action that
 * only notes the scope it was given. The fixture is made anew before each test or data row and
 * dropped after it, so both helpers work only between init() and cleanup().
 */
#include "core/config/brand_config.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/download_submission/data/tiktok_post_library_organizer.h"
#include "library_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Must agree with the default URL of postInfo(), user and id alike: the naming table and the check
// on a new folder both compare with it.
const QString kPostName = u"TikTok - @owl - 7350000000000000001"_s;

VideoInfo postInfo(const QString& url = u"https://www.tiktok.com/@owl/video/7350000000000000001"_s)
{
    VideoInfo info;
    info.url = url;
    info.title = u"Sunrise: over the hills"_s;
    return info;
}

} // namespace

// The library folder of one TikTok post: only a brand that files its
// downloads into the library makes one, for more than one file.
class TikTokPostLibraryOrganizerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LibraryFixture> m_library;

    TikTokPostLibraryRequest request(const BrandConfig& brand, int outputs)
    {
        TikTokPostLibraryRequest r;
        r.info = postInfo();
        r.repository = m_library->repository;
        r.outputCount = outputs;
        r.libraryRoot = m_library->root;
        // The brand enters the request only through this answer.
        r.usesLibraryFolders = brand.offersLibraryDestinations();
        return r;
    }
    // Runs the organizer; the scope its action ran in.
    std::shared_ptr<LibraryOrganizationScope> organise(TikTokPostLibraryRequest r)
    {
        // The outer pointer is shared with the action, so the scope can still be read once the run
        // is over. A null return means that the action got no scope or never ran.
        auto seen = std::make_shared<std::shared_ptr<LibraryOrganizationScope>>();
        std::function<QCoro::Task<bool>(std::shared_ptr<LibraryOrganizationScope>)> action =
            [seen](std::shared_ptr<LibraryOrganizationScope> scope) -> QCoro::Task<bool> {
            *seen = scope;
            co_return true;
        };
        if (!waitTask(TikTokPostLibraryOrganizer::run<bool>(std::move(r), std::move(action))))
            qWarning("the action's result was lost");
        return *seen;
    }

private Q_SLOTS:
    void init() { m_library = std::make_unique<LibraryFixture>(); }
    void cleanup() { m_library.reset(); }

    void collectionName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("user and id") << u"https://www.tiktok.com/@owl/video/7350000000000000001?lang=en"_s << kPostName;
        // %20 becomes a space in the user name, and PHOTO in capitals still counts as a post path.
        QTest::newRow("encoded space, photo post")
            << u"https://www.tiktok.com/@night%20owl/PHOTO/42"_s << u"TikTok - @night owl - 42"_s;
        // A short link carries neither user nor id. The colon of the title comes out as an
        // underscore.
        QTest::newRow("no post shape takes the title")
            << u"https://vm.tiktok.com/ZMabc/"_s << u"TikTok - Sunrise_ over the hills"_s;
    }
    void collectionName()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(TikTokPostLibraryOrganizer::collectionName(postInfo(url)), name);
    }

    void malformedUserFailsBeforeAnyDownload()
    {
        TikTokPostLibraryRequest r = request(DunvaleBrand(), 2);
        // An escape needs two hex digits, but %2 is followed by a slash, so the user cannot be
        // decoded. The request is otherwise one that makes a folder, with a library brand and two
        // files, so the name is needed.
        r.info = postInfo(u"https://www.tiktok.com/@owl%2/video/1"_s);
        bool acted = false;
        std::function<QCoro::Task<bool>(std::shared_ptr<LibraryOrganizationScope>)> action =
            [&acted](std::shared_ptr<LibraryOrganizationScope>) -> QCoro::Task<bool> {
            acted = true;
            co_return true;
        };
        QVERIFY(failureOf(TikTokPostLibraryOrganizer::run<bool>(std::move(r), std::move(action))));
        QVERIFY(!acted);
    }

    // Korvel never makes a folder; the library brand makes one for two files
    // with the folder on, outside another organisation scope.
    void whenAFolderIsMade_data()
    {
        QTest::addColumn<bool>("dunvale");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("inScope");
        QTest::addColumn<bool>("made");
        QTest::newRow("korvel, two files") << false << 2 << true << false << false;
        QTest::newRow("dunvale, two files") << true << 2 << true << false << true;
        // This row and the two after it each break one condition of the two-file dunvale row. The
        // last two ask for 3 files, so the count cannot be what stops them.
        QTest::newRow("dunvale, one file") << true << 1 << true << false << false;
        QTest::newRow("dunvale, folder off") << true << 3 << false << false << false;
        QTest::newRow("dunvale, inside a scope") << true << 3 << true << true << false;
    }
    void whenAFolderIsMade()
    {
        QFETCH(bool, dunvale);
        QFETCH(int, outputs);
        QFETCH(bool, folder);
        QFETCH(bool, inScope);
        QFETCH(bool, made);
        TikTokPostLibraryRequest r = request(dunvale ? static_cast<const BrandConfig&>(DunvaleBrand())
                                                     : static_cast<const BrandConfig&>(KorvelBrand()),
                                             outputs);
        r.options.createLibraryFolder = folder;
        r.hasScope = inScope;
        const auto scope = organise(std::move(r));
        // No folder shows as a null scope, not as a scope without a collection, so the name may be
        // read only when one was made.
        QCOMPARE(bool(scope), made);
        if (made)
            QCOMPARE(scope->newCollection()->name, kPostName);
    }

    void reusesASiblingOfTheSameName()
    {
        // Differs from the post's name only in case and still matches. The scope then carries the
        // id of this folder and has no new collection to create.
        const LibraryCollection existing = m_library->create(u"tiktok - @OWL - 7350000000000000001"_s);
        const auto scope = organise(request(DunvaleBrand(), 2));
        QVERIFY(scope);
        QCOMPARE(scope->collectionId(), std::optional<QString>(existing.id));
        QVERIFY(!scope->newCollection());
    }

    // A provisional folder that got nothing is gone afterwards, also after a failed start.
    void emptyProvisionalFolderIsDiscarded_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("started nothing") << false;
        QTest::newRow("start failed") << true;
    }
    void emptyProvisionalFolderIsDiscarded()
    {
        QFETCH(bool, fails);
        const auto repository = m_library->repository;
        const QString root = m_library->root;
        std::function<QCoro::Task<bool>(std::shared_ptr<LibraryOrganizationScope>)> action =
            [repository, root, fails](std::shared_ptr<LibraryOrganizationScope> scope) -> QCoro::Task<bool> {
            const LibraryProvisionalCollection made = *scope->newCollection();
            // The action stores the folder itself, under the id the scope gave it, so there is one
            // collection to discard when it returns false or throws.
            auto creating = repository->createProvisionalCollection(made.id, root, made.name, made.parentId);
            (co_await std::move(creating)).dataOrThrow();
            if (fails)
                throw std::runtime_error("the download did not start");
            co_return false;
        };
        auto running = TikTokPostLibraryOrganizer::run<bool>(request(DunvaleBrand(), 2), std::move(action));
        if (fails)
            QVERIFY(failureOf(std::move(running)));
        else
            QVERIFY(!waitTask(std::move(running)));
        // One collection was stored during the run; zero now means that it was removed on either
        // way out.
        QCOMPARE(waitTask(m_library->repository->getCollections()).dataOrThrow().size(), 0);
    }
};

KORVEL_TEST_CLASS(TikTokPostLibraryOrganizerTest);
#include "tst_tiktok_post_library_organizer.moc"
