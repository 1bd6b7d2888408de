/*
 * Runs download starts through a fake road against a real library database and Library Root
 * folder, and checks where each start saves and which collection it is filed into. The fixture
 * puts a services object that points back at itself into the road's ports, so changing a fixture
 * field after construction changes what the road sees on its next call. A test sets the root,
 * default collection or preset folder, seeds media for a URL, starts from the header or the
 * controller, then waits for the recorded starts, toasts or confirmations.
 */
#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "features/library/domain/home_library_services.h"
#include "features/library/domain/library_destination_resolver.h"
#include "features/library/data/library_repository.h"
#include "features/library/data/library_root_service.h"
#include "features/library/presentation/library_download_destination.h"
#include "downloads_at.h"
#include "features/settings/domain/settings_state.h"
#include "home_road_fixture.h"
#include "recording_execution_acceptor.h"
#include "support/test_registry.h"

#include <QTemporaryDir>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The library of a brand that organises downloads: a real database file and
// a Library Root folder, bound to the road as its library services.
struct LibraryRoad {
    // The road's library services over this fixture's root, database and
    // confirmation answer.
    class Services final : public HomeLibraryServices {
    public:
        // Keeps a plain reference, so the fixture must outlive each holder of this object. The
        // fixture's destructor ensures that by dropping the road first.
        explicit Services(LibraryRoad& owner)
            : m_owner(owner) {}

        // Read afresh on each call, which is what lets a test assign a different root after the
        // road is built.
        QString libraryRoot() const override { return m_owner.root; }
        QCoro::Task<bool> isRootConfirmed() override { return m_owner.roots->isConfirmed(m_owner.root); }
        // Counts each call, including one that finds the root already confirmed, so the counter
        // tells how often the road asked and not how often an answer was needed. An unconfirmed
        // root then depends on confirmWhenAsked, which plays the user's answer.
        QCoro::Task<bool> ensureRootConfirmed() override {
            LibraryRoad& owner = m_owner;
            ++owner.confirmations;
            auto asking = owner.roots->isConfirmed(owner.root);
            if (co_await std::move(asking))
                co_return true;
            // Declining returns before anything is written, so the root stays unconfirmed for the
            // next call.
            if (!owner.confirmWhenAsked)
                co_return false;
            auto confirming = owner.roots->confirm(owner.root);
            const auto confirmed = co_await std::move(confirming);
            // A confirmation that fails to be stored counts as a refusal.
            co_return confirmed.isSuccess();
        }
        std::optional<QString> defaultCollectionId() const override { return m_owner.defaultCollection; }
        // Reads the preset's current folder through the fixture's road pointer, which is still
        // null while the road is being constructed. It may therefore be called only once the
        // fixture's constructor has assigned the road.
        QCoro::Task<QString> downloadDestination() override {
            return resolveLibraryDownloadDestination(m_owner.road->preset.currentConfig.saveLocation, m_owner.root,
                                                     m_owner.defaultCollection, m_owner.repository);
        }
        std::shared_ptr<LibraryRepository> repository() const override { return m_owner.repository; }
        std::shared_ptr<LibraryDestinationResolver> resolver() const override { return m_owner.resolver; }

    private:
        LibraryRoad& m_owner;
    };

    // Declared first because the database path and the root are built from it. Members are
    // destroyed in reverse order, so the folder is also removed last.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.filePath(u"library.db"_s));
    std::shared_ptr<LibraryRepositoryImpl> repository = std::make_shared<LibraryRepositoryImpl>(db);
    std::shared_ptr<LibraryDestinationResolver> resolver = std::make_shared<LibraryDestinationResolver>(repository);
    std::shared_ptr<LibraryRootService> roots = std::make_shared<LibraryRootService>(db, std::nullopt);
    QString root = dir.filePath(u"Library"_s);
    // Empty means no default collection. Nothing checks the id here, so a test can also set one
    // that has no row.
    std::optional<QString> defaultCollection;
    bool confirmWhenAsked = true;
    int confirmations = 0;
    // Built in the constructor body, after the fields its services read, and held by pointer so
    // that the destructor can drop it before the database closes.
    std::unique_ptr<FakeRoad> road;

    // The optional callback lets a test replace ports before the road uses them.
    explicit LibraryRoad(const std::function<void(FakeIntakePorts&)>& adjust = {})
    {
        // Creates the folder only. The root is not confirmed by this, so a start has to go through
        // the confirmation step.
        QDir().mkpath(root);
        road = std::make_unique<FakeRoad>([this, adjust](FakeIntakePorts& services) {
            services.library = std::make_shared<Services>(*this);
            // Setting the variable to any value, even an empty one, prints the road's log lines as
            // test warnings.
            if (qEnvironmentVariableIsSet("LIBRARY_INTAKE_LOG"))
                services.log = [](LogLevel, const QString& line) { qWarning("%s", qPrintable(line)); };
            // Runs last, so a test's own ports win over the ones set above.
            if (adjust)
                adjust(services);
        });
        // The settings hold their own copy of the root path. A test that changes the root later
        // has to change both.
        road->fixture.settings.downloadPath = root;
        road->fixture.settings.usePlatformSubfolders = true;
    }
    // The order matters: the road goes first because its services use the repository and database,
    // then the close is waited for so that it finishes before the temporary folder is deleted.
    ~LibraryRoad()
    {
        road.reset();
        QCoro::waitFor(db->close());
    }

    // Creates a collection directly under the root, with no parent. A failed creation throws here
    // instead of surfacing later as a puzzling mismatch.
    LibraryCollection collection(const QString& name)
    {
        return waitTask(repository->createCollection(root, name, std::nullopt)).dataOrThrow();
    }

    // Counts the table's rows directly, so nested and provisional collections are included.
    qint64 collectionCount()
    {
        return waitTask(countLibraryCollections(db));
    }

    void startFromHeader(const QString& url) { road->startFromHeader(url); }

private:
    // Takes the shared pointer by value so that the coroutine frame keeps the database alive while
    // the query runs.
    static QCoro::Task<qint64> countLibraryCollections(std::shared_ptr<AppDatabase> db)
    {
        auto counting = db->run([](DatabaseSession& s) { return qint64(s.rows(u"library_collections"_s).size()); });
        co_return co_await std::move(counting);
    }
};

} // namespace

class LibraryIntakeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The default collection's folder receives the file and the row is
    // filed into it; collections hold no platform folders.
    void startsGoToTheDefaultCollection()
    {
        LibraryRoad library;
        const LibraryCollection music = library.collection(u"Music"_s);
        library.defaultCollection = music.id;
        const QString url = u"https://example.com/clip.mp4"_s;
        library.road->media.insert(url, media(url, {quality(u"720p"_s)}));
        library.startFromHeader(url);
        // The start runs asynchronously. This spins the event loop until the start is recorded or
        // the wait times out.
        QTRY_COMPARE(library.road->starts.size(), 1);
        const StartDownloadRequest& request = library.road->starts.first();
        QVERIFY2(request.savePath.startsWith(QDir(library.root).filePath(u"Music"_s)), qPrintable(request.savePath));
        // The fixture turns platform subfolders on, so this would catch one being added inside a
        // collection.
        QVERIFY(!request.savePath.contains(u"Generic"_s));
        QVERIFY(request.libraryFiling);
        QCOMPARE(request.libraryFiling->collectionId, std::optional(music.id));
        QCOMPARE(library.confirmations, 1);
    }

    // The preset's own folder: a collection's folder is filed into that
    // collection, a loose folder inside the root into none, and a folder
    // outside the library is used as it is.
    void aPresetFolderPicksItsCollection_data()
    {
        // The paths are relative to the temporary folder, not to the root: "Library/Films" lies
        // inside the root, while "Elsewhere" lies beside it.
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("inCollection");
        QTest::newRow("collection folder") << u"Library/Films"_s << true;
        QTest::newRow("loose folder") << u"Library/Loose"_s << false;
        QTest::newRow("outside") << u"Elsewhere"_s << false;
    }
    void aPresetFolderPicksItsCollection()
    {
        QFETCH(QString, relative);
        QFETCH(bool, inCollection);
        LibraryRoad library;
        // Created for each row, so the loose and outside rows show that an existing collection is
        // not picked by mistake.
        const LibraryCollection films = library.collection(u"Films"_s);
        const QString folder = library.dir.filePath(relative);
        QDir().mkpath(folder);
        library.road->preset.currentConfig.saveLocation = folder;
        const QString url = u"https://example.com/film.mp4"_s;
        library.road->media.insert(url, media(url, {quality(u"720p"_s)}));
        library.startFromHeader(url);
        QTRY_COMPARE(library.road->starts.size(), 1);
        const StartDownloadRequest& request = library.road->starts.first();
        QVERIFY2(request.savePath.startsWith(folder), qPrintable(request.savePath));
        // Even the row outside the library expects a filing to be present, just one without a
        // collection.
        QCOMPARE(request.libraryFiling->collectionId, inCollection ? std::optional(films.id) : std::nullopt);
    }

    void unusableDestinationsStartNothing()
    {
        LibraryRoad library;
        // An id that no collection row has, as if the default had been removed.
        library.defaultCollection = u"col_deleted"_s;
        const QString url = u"https://example.com/clip.mp4"_s;
        library.road->media.insert(url, media(url, {quality(u"720p"_s)}));
        library.road->preset.useManualMode = false;
        // The header reads the destination first and stops at its error.
        library.startFromHeader(url);
        QTRY_VERIFY(library.road->notices->toastKeys().contains(u"home.advancedDefaults.saveLocationMissing"_s));
        // Checked between the two starts, so it speaks for the header alone: no extraction began.
        QVERIFY(library.road->extractions.isEmpty());

        // A start that gets past the header hears the resolver's reason.
        StartDownloadOptions options;
        options.backgroundRequestUrl = url;
        waitTask(library.road->controller->startDownload(options));
        QTRY_VERIFY(library.road->notices->toastKeys().contains(u"Selected destination is no longer available"_s));
        QVERIFY(library.road->prompter->toasts.isEmpty());
        QVERIFY(library.road->starts.isEmpty());
    }

    // Before settings start-up resolves the root setting it holds no folder:
    // the header hands over the folder that start-up makes the root, never
    // the setting's text as a folder of its own.
    void anUnresolvedRootHandsOverTheBaseFolder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("blank") << QString();
        QTest::newRow("placeholder") << unresolvedDownloadPath;
    }
    void anUnresolvedRootHandsOverTheBaseFolder()
    {
        QFETCH(QString, setting);
        const auto executions = std::make_shared<RecordingExecutionAcceptor>();
        // Declared before the fixture, as are the other locals its callback captures by reference,
        // so they outlive the road.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString downloads = home.filePath(u"Downloads"_s);
        LibraryRoad library([&](FakeIntakePorts& services) {
            services.paths = std::make_shared<DownloadsAt>(downloads);
            services.executions = executions;
        });
        // Sets both copies of the path, the one the library services return and the one in the
        // settings.
        library.root = setting;
        library.road->fixture.settings.downloadPath = setting;
        library.startFromHeader(u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s);
        QTRY_COMPARE(executions->sources.size(), 1);
        // The preset and the TikTok options each carry a save location, and both must be resolved,
        // even for a URL of another platform.
        QCOMPARE(executions->sources.first().preset.saveLocation, std::optional(downloads));
        QCOMPARE(executions->sources.first().tiktokOptions.saveLocation, std::optional(downloads));
        QVERIFY(library.road->notices->toastKeys().isEmpty());
    }

    // A declined root confirmation ends the start quietly.
    void aDeclinedRootStartsNothing()
    {
        LibraryRoad library;
        library.confirmWhenAsked = false;
        const QString url = u"https://example.com/clip.mp4"_s;
        library.road->media.insert(url, media(url, {quality(u"720p"_s)}));
        StartDownloadOptions options;
        options.backgroundRequestUrl = url;
        waitTask(library.road->controller->startDownload(options));
        QTRY_COMPARE(library.confirmations, 1);
        // Waits for the start to settle; the empty lists below would also hold if it had not yet
        // run.
        QTRY_VERIFY(!library.road->controller->isBusy());
        QVERIFY(library.road->starts.isEmpty());
        QVERIFY(library.road->notices->toasts.isEmpty());
        QVERIFY(library.road->prompter->toasts.isEmpty());
    }

    // The outputs of one TikTok post go into a folder of the post's own
    // under the default collection: an existing one is reused, a new one is
    // provisional and dropped again when nothing was filed into it.
    void aTikTokPostGetsItsOwnFolder_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("folder");
        // The user name is percent-decoded for the folder, so "@some%20one" with its video id
        // gives "TikTok - @some one - 7300000000000000001".
        QTest::newRow("new folder") << u"https://www.tiktok.com/@some%20one/video/7300000000000000001"_s << false
                                    << u"TikTok - @some one - 7300000000000000001"_s;
        QTest::newRow("existing folder") << u"https://www.tiktok.com/@someone/photo/42"_s << true
                                         << u"TikTok - @someone - 42"_s;
        // "%zz" is not a valid percent escape. The empty folder name marks the row that expects no
        // start.
        QTest::newRow("malformed user") << u"https://www.tiktok.com/@bad%zz/video/1"_s << false << QString();
    }
    void aTikTokPostGetsItsOwnFolder()
    {
        QFETCH(QString, url);
        QFETCH(bool, folderExists);
        QFETCH(QString, folder);
        TikTokDownloadOptions profile;
        profile.sdVideo = true;
        LibraryRoad library([profile](FakeIntakePorts& services) {
            services.tiktokDownloadProfile = [profile] { return std::optional<TikTokDownloadOptions>(profile); };
        });
        const LibraryCollection music = library.collection(u"Music"_s);
        library.defaultCollection = music.id;
        std::optional<QString> existing;
        // Parented to Music, the place where the post's folder is looked for.
        if (folderExists)
            existing = waitTask(library.repository->createCollection(library.root, folder, music.id)).dataOrThrow().id;
        library.road->preset.useManualMode = false;
        library.road->media.insert(url, media(url, {quality(u"HD video"_s, u"gallerydl:tiktok:video:hd"_s),
                                                    quality(u"SD video"_s, u"gallerydl:tiktok:video:sd"_s)}));
        // Taken after the setup, so it includes Music and, in the second row, the existing post
        // folder. The closing count therefore requires a new folder to be dropped and an existing
        // one to be kept.
        const qint64 before = library.collectionCount();
        library.startFromHeader(url);
        if (folder.isEmpty()) {
            QVERIFY(library.road->starts.isEmpty());
            QCOMPARE(library.collectionCount(), before);
            return;
        }
        QTRY_COMPARE(library.road->starts.size(), 2);
        const QString expected = QDir(library.root).filePath(u"Music/"_s + folder);
        for (const StartDownloadRequest& request : std::as_const(library.road->starts)) {
            QVERIFY2(request.savePath.startsWith(expected), qPrintable(request.savePath));
            QVERIFY(request.libraryFiling && request.libraryFiling->collectionId);
            // Both outputs must share one collection, not get a folder each.
            QCOMPARE(request.libraryFiling->collectionId, library.road->starts.first().libraryFiling->collectionId);
        }
        if (existing)
            QCOMPARE(library.road->starts.first().libraryFiling->collectionId, existing);
        // Nothing here records the rows in the library, so a new folder goes again.
        QTRY_COMPARE(library.collectionCount(), before);
    }

    // A request that may show no dialog needs a confirmed root and files
    // that stay in the library after they finish.
    void automaticAdmissionNeedsACompatibleLibrary()
    {
        LibraryRoad library;
        const QString url = u"https://example.com/quiet.mp4"_s;
        library.road->media.insert(url, media(url, {quality(u"720p"_s)}));
        StartDownloadOptions options;
        options.backgroundRequestUrl = url;
        options.suppressInteractiveFallback = true;
        waitTask(library.road->controller->startDownload(options));
        QTRY_VERIFY(!library.road->controller->isBusy());
        QVERIFY(library.road->starts.isEmpty());
        // Zero shows that the road did not even ask, since each ask raises the counter.
        QCOMPARE(library.confirmations, 0);

        // Confirms through the root service directly, so the move setting is the only obstacle
        // left for the next start.
        QVERIFY(waitTask(library.roots->confirm(library.root)).isSuccess());
        library.road->fixture.settings.postDownloadAction = PostDownloadAction::moveToFolder;
        waitTask(library.road->controller->startDownload(options));
        QTRY_VERIFY(!library.road->controller->isBusy());
        QVERIFY(library.road->starts.isEmpty());

        // The same options now succeed, which ties the two refusals to the root and the move
        // setting.
        library.road->fixture.settings.postDownloadAction = PostDownloadAction::none;
        waitTask(library.road->controller->startDownload(options));
        QTRY_COMPARE(library.road->starts.size(), 1);
    }
};

KORVEL_TEST_CLASS(LibraryIntakeTest);
#include "tst_library_intake.moc"
