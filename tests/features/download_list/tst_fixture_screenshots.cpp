/*
 * Writes one set of downloads through the real store into a temporary database, reads it back into
 * a DownloadListItemModel and draws that model in a QQuickView to save screenshots. The model,
 * controller and translations are built once in initTestCase() and shared by the tests, while
 * show() makes a new view for each picture. A test that changes the model input or the language
 * therefore has to put it back before the next one. Tests find items by object names that end in a
 * database id, so the order of the fixture rows matters.
 */
#include "view_items.h"
#include "core/database/app_database.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "fake_command_target.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "list_view_fixture.h"
#include "support/source_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// An empty uploader or error is handed to the store as no value, not as an empty string.
struct FixtureRow {
    DownloadStatus status;
    QString title;
    QString filename;
    QString platform;
    std::optional<QString> uploader;
    std::optional<QString> error;
};

// One row for every status, a title far too long for a row, titles and an
// uploader in right-to-left scripts, and one TikTok post of three files.
QList<FixtureRow> fixtureRows() {
    using S = DownloadStatus;
    const QString longTitle = QStringLiteral(
        "A very long recording title that goes on and on past the width of any row or card, so that it has "
        "to end in an ellipsis instead of pushing the status lane out of the row");
    // The rows are inserted in this order into a new database, so their positions serve as ids in
    // the tests: 8 is the paused row with the Arabic title and 13 the completed file that was
    // moved away. A row added or moved here shifts those ids.
    return {
        {S::pending, QStringLiteral("Pending interview"), QStringLiteral("interview.mp4"), QStringLiteral("youtube"), {}, {}},
        {S::queued, QStringLiteral("Queued lecture"), QStringLiteral("lecture.mp4"), QStringLiteral("vimeo"), {}, {}},
        {S::downloading, longTitle, QStringLiteral("long recording.mp4"), QStringLiteral("youtube"),
         QStringLiteral("Channel with a long name"), {}},
        {S::postProcessing, QStringLiteral("Post-processing clip"), QStringLiteral("clip.mp4"), QStringLiteral("reddit"), {}, {}},
        {S::merging, QStringLiteral("Merging streams"), QStringLiteral("streams.mkv"), QStringLiteral("facebook"), {}, {}},
        {S::remuxing, QStringLiteral("Remuxing"), QStringLiteral("remux.mp4"), QStringLiteral("instagram"), {}, {}},
        {S::converting, QStringLiteral("Converting to audio"), QStringLiteral("talk.mp3"), QStringLiteral("soundcloud"), {}, {}},
        {S::paused, QStringLiteral("مقابلة طويلة عن تاريخ المدينة القديمة"), QStringLiteral("history.mp4"),
         QStringLiteral("youtube"), QStringLiteral("قناة التاريخ"), {}},
        {S::completed, QStringLiteral("סרט תיעודי על הים"), QStringLiteral("sea.mp4"), QStringLiteral("x"),
         QStringLiteral("ערוץ הים"), {}},
        {S::failed, QStringLiteral("Failed upload"), QStringLiteral("upload.mp4"), QStringLiteral("pinterest"), {},
         QStringLiteral("diskFull: no space left on device")},
        {S::cancelled, QStringLiteral("Cancelled trailer"), QStringLiteral("trailer.webm"), QStringLiteral("dailymotion"), {}, {}},
        {S::waitingForNetwork, QStringLiteral("Offline podcast"), QStringLiteral("podcast.mp3"), QStringLiteral("unknown"), {},
         QStringLiteral("network: offline")},
        {S::completed, QStringLiteral("File moved away"), QStringLiteral("moved.mp4"), QStringLiteral("youtube"), {}, {}},
    };
}

} // namespace

// The list as the user sees it over a real database file: rows written
// through the store, read back, mapped and drawn offscreen.
class FixtureScreenshotsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    MemoryStore m_preferences = makeMemoryStore();
    std::shared_ptr<l10n::TranslationService> m_translations;
    std::shared_ptr<FakeCommandTarget> m_target = std::make_shared<FakeCommandTarget>();
    std::shared_ptr<DownloadListItemModel> m_model;
    std::unique_ptr<DownloadListController> m_controller;
    // Declared after the controller and the model, so it is destroyed before them; its QML root
    // holds a plain pointer to the controller.
    std::unique_ptr<QQuickView> m_view;
    QList<DownloadEntity> m_downloads;
    // The id handed to setInput() on its own, for the row whose file is gone.
    qint64 m_missingId = 0;

    // The first call installs the translations; later ones switch their language, as the app does.
    void translate(const QString& locale) {
        // Switching on the installed service lets the existing model react to the change, which
        // arabicMirrored() checks; a second service would have to be installed first.
        if (m_translations) {
            waitTask(m_translations->setLanguage(locale));
            return;
        }
        const QString assets = test::sourceFolder() + QStringLiteral("/assets/translations");
        m_translations = std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(assets),
                                                                    m_preferences.store);
        // Waits until the language is loaded before the service becomes the one AppLocalizations
        // uses.
        waitTask(m_translations->initialise(locale));
        AppLocalizations::install(m_translations);
    }

    // Writes the fixture through the store and reads it back, newest first.
    void writeFixture() {
        // The database and the store live only as long as this method. The tests work on the
        // mapped copies in m_downloads.
        auto db = std::make_shared<AppDatabase>(QDir(m_dir.path()).filePath(QStringLiteral("korvel.db")));
        DownloadLocalDataSource store(db);
        // Inserts one row and brings it to its final state. A postId also marks the row as part of
        // a TikTok post, and rows with the same postId end up in one group.
        const auto add = [&](const FixtureRow& row, std::optional<QString> postId = std::nullopt) {
            DownloadInsert values;
            values.url = QStringLiteral("https://example.com/watch/") + row.filename;
            values.filename = row.filename;
            values.savePath = m_dir.path();
            values.downloadMethod = postId ? QStringLiteral("gallerydl") : QStringLiteral("ytdlp");
            values.platform = row.platform;
            values.title = row.title;
            values.uploader = row.uploader;
            values.qualityLabel = QStringLiteral("1080p");
            values.duration = 245;
            if (postId) {
                values.sourceKind = QStringLiteral("tiktok_post");
                values.sourceSelectionId = postId;
            }
            // The row starts as downloading whatever its final status is, so that progress can be
            // recorded first. The real status and error are written last.
            values.status = DownloadStatus::downloading;
            const qint64 id = waitTask(store.insertDownload(values));
            const qint64 total = 48 * 1024 * 1024;
            const bool done = row.status == DownloadStatus::completed;
            // Completed rows get the full 48 MiB. The others stop at 18 MiB, which is 37.5
            // percent, so a partly filled progress state can be drawn.
            waitTask(store.updateDownloadProgressWithTotal(id, done ? total : 18 * 1024 * 1024, 1'200'000, total));
            waitTask(store.updateDownloadStatus(id, row.status, row.error));
            return id;
        };
        // Each pass overwrites m_missingId, which leaves it at the id of the last row, "File moved
        // away".
        for (const FixtureRow& row : fixtureRows())
            m_missingId = add(row);
        // These three files share one post id but differ in status and type. Being inserted last,
        // they hold the highest ids.
        const QString post = QStringLiteral("tiktok_post_7");
        add({DownloadStatus::completed, QStringLiteral("Harbour at dusk"), QStringLiteral("dusk.mp4"),
             QStringLiteral("tiktok"), QStringLiteral("harbourwalks"), {}}, post);
        add({DownloadStatus::downloading, QStringLiteral("Harbour at dusk"), QStringLiteral("dusk.mp3"),
             QStringLiteral("tiktok"), QStringLiteral("harbourwalks"), {}}, post);
        add({DownloadStatus::failed, QStringLiteral("Harbour at dusk"), QStringLiteral("dusk_1.jpg"),
             QStringLiteral("tiktok"), QStringLiteral("harbourwalks"), QStringLiteral("network: reset")}, post);
        m_downloads = DownloadMapper::toDomainList(waitTask(store.getAllDownloads()));
        // Sorting by id makes the order independent of how the store returns the rows, and puts
        // the post at the top.
        std::sort(m_downloads.begin(), m_downloads.end(),
                  [](const DownloadEntity& a, const DownloadEntity& b) { return a.id > b.id; });
    }

    // Builds a new view, which destroys the previous one along with its items, so pointers from
    // findItem() must not be kept across calls. Returns false if the QML fails to load or the
    // window isn't exposed.
    bool show(const QString& viewMode, int width, bool dark, bool rtl) {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The window takes its size from the root object, so listWidth decides how wide the
        // picture is.
        m_view->setResizeMode(QQuickView::SizeViewToRootObject);
        // The theme goes to the model as well as to the QML root, so that both agree on it.
        m_model->setDark(dark);
        // Initial properties have to be set before setSource(), because they are applied while the
        // root object is created.
        m_view->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(m_controller.get())},
                                      {QStringLiteral("listWidth"), width},
                                      {QStringLiteral("dark"), dark},
                                      {QStringLiteral("rtl"), rtl},
                                      {QStringLiteral("viewMode"), viewMode}});
        m_view->setSource(QUrl(QStringLiteral("qrc:/download_list_test/Host.qml")));
        if (m_view->status() != QQuickView::Ready || !m_view->rootObject())
            return false;
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    void shoot(const QString& name) {
        // Grabbing and saving are repeated for up to five seconds, until one attempt writes the
        // file.
        QTRY_VERIFY_WITH_TIMEOUT(m_view->grabWindow().save(shotPath(QStringLiteral("fixture-") + name)), 5000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The translations come first, since the model builds its row texts from them.
        translate(QStringLiteral("en_US"));
        writeFixture();
        m_model = std::make_shared<DownloadListItemModel>();
        m_controller = std::make_unique<DownloadListController>(fakeListDeps(m_model, m_target));
        DownloadListAssemblyInput input;
        input.downloads = m_downloads;
        m_model->setInput(input, {}, {m_missingId});
    }
    void cleanupTestCase() {
        // The view goes while the controller and model it draws from still exist; only then are
        // the translations uninstalled.
        m_view.reset();
        AppLocalizations::install(nullptr);
    }

    // Every stored row comes back and is drawn: thirteen singles and the post as one card.
    void everyStoredRowIsListed() {
        // 13 fixture rows and 3 post files make 16 downloads, while the list has 14 entries
        // because the post counts once.
        QCOMPARE(m_downloads.size(), fixtureRows().size() + 3);
        QCOMPARE(m_model->count(), int(fixtureRows().size()) + 1);
        // The post's ids are the highest, so its group comes first.
        QCOMPARE(m_model->identityAt(0), QStringLiteral("group_tiktokPost_tiktok_post_7"));
    }

    void listLightAndDark() {
        for (const bool dark : {false, true}) {
            QVERIFY(show(QStringLiteral("list"), 1248, dark, false));
            // Row items appear some time after the window is shown, so the test waits for one
            // before it takes the picture.
            QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->contentItem(), QStringLiteral("download_row_surface_13")), 5000);
            shoot(dark ? QStringLiteral("list-dark") : QStringLiteral("list-light"));
        }
        // An Arabic title in a left-to-right window still starts at the left.
        QQuickItem* title = findItem(m_view->contentItem(), QStringLiteral("download_row_title_8"));
        // This item belongs to the dark view, the last one the loop created.
        QVERIFY(title);
        QCOMPARE(title->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    }

    // With a URL still being extracted on top: its card offers cancel until the hand-off.
    void gridAtSevenHundred() {
        DownloadListAssemblyInput input;
        input.downloads = m_downloads;
        // Adds the extraction to the list as a card of its own, without any stored download behind
        // it.
        input.includeProvisionalWork = true;
        input.extraction.phase = ExtractionProvisionalPhase::extracting;
        input.extraction.requestUrl = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        input.extraction.uploader = QStringLiteral("Rick Astley");
        m_model->setInput(input, {}, {m_missingId});
        QVERIFY(show(QStringLiteral("grid"), 700, false, false));
        // The grid must be populated before the cancel button is looked up, as that lookup is done
        // only once.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->contentItem(), QStringLiteral("download_grid_surface_13")), 5000);
        QQuickItem* cancel = findItem(m_view->contentItem(), QStringLiteral("download_grid_provisional_cancel"));
        QVERIFY(cancel && cancel->isVisible());
        shoot(QStringLiteral("grid-700"));

        // The same view and the same button are used after this change, so the test expects the
        // card to be updated in place, not created again.
        input.extraction.phase = ExtractionProvisionalPhase::handoff;
        m_model->setInput(input, {}, {m_missingId});
        QTRY_VERIFY(!cancel->isVisible());
        // Takes the extraction card away again. Tests run in the order they are declared, and
        // arabicMirrored() would otherwise find it in the shared model.
        input.includeProvisionalWork = false;
        m_model->setInput(input, {}, {m_missingId});
    }

    // Mirrored, a right-to-left title starts at the row's right edge.
    void arabicMirrored() {
        // This index is read again after the language change, so it relies on the rows keeping
        // their positions.
        const QModelIndex row = m_model->index(0, 0);
        const QString english = row.data(DownloadListItemModel::StatusTextRole).toString();
        // The spy has to exist before translate(), or the signals sent during the switch would be
        // missed.
        QSignalSpy redrawn(m_model.get(), &QAbstractItemModel::dataChanged);
        translate(QStringLiteral("ar"));
        // The rows are built again in the new language.
        QVERIFY(!redrawn.isEmpty());
        QVERIFY(row.data(DownloadListItemModel::StatusTextRole).toString() != english);
        // The language switch alone doesn't mirror the layout; the rtl flag does that for the new
        // view.
        QVERIFY(show(QStringLiteral("list"), 1248, false, true));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->contentItem(), QStringLiteral("download_row_title_8")), 5000);
        QQuickItem* title = findItem(m_view->contentItem(), QStringLiteral("download_row_title_8"));
        // The same title that starts at the left in listLightAndDark() must now be aligned to the
        // right.
        QCOMPARE(title->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
        shoot(QStringLiteral("list-arabic"));
        // Goes back to English, as the translations are shared by the whole class.
        translate(QStringLiteral("en"));
    }
};

KORVEL_TEST_CLASS(FixtureScreenshotsTest);
#include "tst_fixture_screenshots.moc"
