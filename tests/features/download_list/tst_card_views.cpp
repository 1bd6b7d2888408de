/*
 * Shows the download cards in a real QQuickView, finds items by object name, checks their state
 * and geometry and saves a picture of each layout. A test builds items, puts them into a
 * controller or model, loads a QML host over it with show(), waits for a named item and then calls
 * shoot(). The view only borrows those objects, so it has to be destroyed before them.
 * Translations are installed for the whole class, and the Arabic test swaps them for its own run.
 */
#include "view_items.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "fake_command_target.h"
#include "features/download_list/presentation/download_files.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "features/download_list/presentation/playlist_library_model.h"
#include "features/download_list/presentation/tiktok_post_detail_model.h"
#include "list_fixtures.h"
#include "list_view_fixture.h"
#include "features/download_model/domain/entities/tiktok_catalog.h"
#include "support/source_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// One output of the post tiktok_post_42. The selector goes into the plan's range, and `photo` is
// the photo's number, left out for video and sound.
DownloadEntity output(qint64 id, DownloadStatus status, const QString& filename, TikTokMediaSelector selector,
                      std::optional<int> photo = std::nullopt) {
    DownloadEntity d = tiktokPart(download(id, status, filename), QStringLiteral("tiktok_post_42"));
    d.title = QStringLiteral("Sunset over the harbour");
    d.uploader = QStringLiteral("harbourwalks");
    d.platform = QStringLiteral("tiktok");
    d.totalBytes = 6 * 1024 * 1024;
    // Completed outputs hold all 6 MiB and the others 2 MiB, so an unfinished row stands at one
    // third.
    d.downloadedBytes = status == DownloadStatus::completed ? d.totalBytes : 2 * 1024 * 1024;
    d.executionPlanJson = QStringLiteral(R"({"kind":"gallerydl","version":1,"range":"%1"})")
                              .arg(tiktokReplaySelector(selector, photo));
    return d;
}

// A video, its sound and one photo of one post.
QList<DownloadEntity> threeOutputs() {
    // Each output has a different kind and a different status, so the post's description has
    // something to count for every one of them.
    return {output(21, DownloadStatus::completed, QStringLiteral("sunset.mp4"), TikTokMediaSelector::hdVideoNoWatermark),
            output(22, DownloadStatus::downloading, QStringLiteral("sunset.mp3"), TikTokMediaSelector::originalAudio),
            output(23, DownloadStatus::failed, QStringLiteral("sunset_1.jpg"), TikTokMediaSelector::photo, 1)};
}

GroupedItem tiktokPost() {
    GroupedItem post;
    post.kind = GroupedItemKind::tiktokPost;
    post.groupId = QStringLiteral("tiktok_post_42");
    post.downloads = threeOutputs();
    return post;
}

// One list with every kind of card the grid test looks at: five single downloads in five states,
// the post, a photo carousel and a playlist execution. The download ids do not overlap: 1 to 5, 21
// to 23 and 30 to 33.
QList<DownloadListItem> gridItems() {
    QList<DownloadListItem> items;
    const QList<std::pair<DownloadStatus, const char*>> singles = {
        {DownloadStatus::downloading, "Live concert recording.mp4"},
        {DownloadStatus::completed, "Morning podcast.mp3"},
        {DownloadStatus::paused, "Documentary part_02.mkv"},
        {DownloadStatus::failed, "Lecture notes.pdf"},
        {DownloadStatus::cancelled, "Trailer.webm"}};
    qint64 id = 1;
    for (const auto& [status, name] : singles) {
        DownloadEntity d = download(id++, status, QString::fromUtf8(name));
        // The part before the first dot becomes the title: "Documentary part_02.mkv" gives
        // "Documentary part_02".
        d.title = QString::fromUtf8(name).section(QLatin1Char('.'), 0, 0);
        d.totalBytes = 120 * 1024 * 1024;
        d.downloadedBytes = status == DownloadStatus::completed ? d.totalBytes : 50 * 1024 * 1024;
        d.qualityLabel = QStringLiteral("1080p");
        items << SingleItem{d};
    }
    items << tiktokPost();
    GroupedItem photos;
    photos.kind = GroupedItemKind::imageCarousel;
    photos.groupId = QStringLiteral("gallery_alps");
    photos.title = QStringLiteral("Alps hike");
    // Ids run from 30 to 33 while the file names count from 1, alps_1.jpg to alps_4.jpg.
    for (qint64 i = 0; i < 4; ++i)
        photos.downloads << galleryImage(30 + i, QStringLiteral("https://example.com/alps"),
                                         QStringLiteral("alps_%1.jpg").arg(i + 1));
    items << photos;
    PlaylistExecutionSession execution;
    execution.id = QStringLiteral("exec-1");
    execution.title = QStringLiteral("Cooking channel uploads");
    execution.sourcePlatform = QStringLiteral("youtube");
    execution.sourceUrl = QStringLiteral("https://www.youtube.com/@cooking/videos");
    execution.state = PlaylistExecutionState::active;
    execution.resolvedTotal = 24;
    items << PlaylistExecutionListItem{execution, {}, std::nullopt};
    return items;
}

// A library playlist with one download per status. An empty list of statuses gives an empty
// playlist.
PlaylistLibraryItem libraryItem(const QString& id, const QString& title, PlaylistLibraryKind kind,
                                const QList<DownloadStatus>& statuses) {
    PlaylistLibraryItem item;
    item.id = id;
    item.title = title;
    item.kind = kind;
    // Numbers start just above a hundred times the length of the id: "batch_1" has seven
    // characters and begins at 701. They are unique within one item only, as ids of equal length
    // start at the same number.
    qint64 n = id.size() * 100;
    for (const DownloadStatus status : statuses) {
        ++n;
        item.downloads << download(n, status, QStringLiteral("track-%1.mp4").arg(n));
    }
    return item;
}

} // namespace

// Offscreen pictures of the grid, a TikTok post and its view, the playlist
// library at its three layouts and the list in Arabic, mirrored.
class CardViewsTest : public QObject {
    Q_OBJECT

    MemoryStore m_preferences = makeMemoryStore();
    std::shared_ptr<l10n::TranslationService> m_translations;
    // Shared by the list and the post's detail view, so commands from either reach the same fake.
    std::shared_ptr<FakeCommandTarget> m_target = std::make_shared<FakeCommandTarget>();
    // Members are destroyed last to first, which would take the list and its model away while this
    // view still shows them. listOf() and cleanupTestCase() therefore reset the view first.
    std::unique_ptr<QQuickView> m_view;
    std::shared_ptr<DownloadListItemModel> m_model;
    std::unique_ptr<DownloadListController> m_list;

    // A list of these items, replacing the one shown before.
    DownloadListController& listOf(const QList<DownloadListItem>& items) {
        // The old view goes before the controller and model it is bound to are replaced below.
        m_view.reset();
        m_model = std::make_shared<DownloadListItemModel>();
        m_list = std::make_unique<DownloadListController>(listDeps(m_model));
        DownloadListAssemblyInput input;
        input.items = items;
        m_model->setInput(input, {}, {});
        return *m_list;
    }

    // Loads one locale from the source tree and makes it the application's. Loading is awaited
    // before the install, so a view built afterwards finds its texts.
    void translate(const QString& locale) {
        const QString assets = test::sourceFolder() + QStringLiteral("/assets/translations");
        m_translations = std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(assets),
                                                                    m_preferences.store);
        waitTask(m_translations->initialise(locale));
        AppLocalizations::install(m_translations);
    }

    DownloadListController::Deps listDeps(std::shared_ptr<DownloadListItemModel> model) {
        return fakeListDeps(std::move(model), m_target);
    }

    // The three-output post in its detail view, over the host's selection.
    std::unique_ptr<TikTokPostDetailModel>
    postDetail(std::shared_ptr<PickedIds> picked = std::make_shared<PickedIds>()) {
        // The detail view and its inner list share this model, the command target, the commands
        // and the opener, so both work on the same rows.
        auto postModel = std::make_shared<DownloadListItemModel>();
        TikTokPostDetailModel::Deps deps{.feedback = feedbackOn()};
        // `picked` is moved into the list's dependencies. A caller that passed its own pointer
        // keeps a share of it and can read or set the selection from outside.
        DownloadListController::Deps list = fakeListDeps(postModel, m_target, std::move(picked));
        deps.list = std::make_shared<DownloadListController>(list);
        deps.model = postModel;
        deps.target = m_target;
        deps.commands = list.commands;
        deps.opener = list.opener;
        deps.onBack = [] {};
        auto post = std::make_unique<TikTokPostDetailModel>(deps);
        // Opening the post clears the selection, so a test sets its picks after this returns.
        post->show(tiktokPost());
        return post;
    }

    // The list of `items` in the list host.
    bool showList(DownloadListController& controller, int width, const QVariantMap& extra = {}) {
        QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue(&controller)},
                               {QStringLiteral("listWidth"), width},
                               {QStringLiteral("dark"), false}};
        // Inserted last, so an entry in `extra` replaces a default of the same name, such as
        // "dark".
        properties.insert(extra);
        return show(QStringLiteral("Host.qml"), properties);
    }

    // Loads one QML host in a new window and waits until it is exposed. The previous view, if any,
    // is destroyed here, so the objects it shows must still be alive at this point.
    bool show(const QString& file, const QVariantMap& properties) {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The window takes the size of the root item, so the width passed as a property decides
        // the layout under test.
        m_view->setResizeMode(QQuickView::SizeViewToRootObject);
        // Has to come before setSource(), which creates the root object with these values.
        m_view->setInitialProperties(properties);
        m_view->setSource(QUrl(QStringLiteral("qrc:/download_list_test/") + file));
        // The source sits in the resources and loads at once, so the status is already final. The
        // QML errors are printed before the caller's check fails on the false result.
        if (m_view->status() != QQuickView::Ready || !m_view->rootObject()) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->show();
        // Nothing is rendered before the window is exposed, and the picture and the mouse clicks
        // rely on that.
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    // Grabs and saves again until it succeeds or five seconds pass. A failure is recorded, but the
    // macro returns from this helper alone and the test goes on.
    void shoot(const QString& name) {
        QTRY_VERIFY_WITH_TIMEOUT(m_view->grabWindow().save(shotPath(name)), 5000);
    }

    // Null when no item has that name. Delegates may appear some time after show() returns, so the
    // first lookup in a view is wrapped in a waiting check.
    QQuickItem* find(const QString& name) const { return findItem(m_view->contentItem(), name); }

private Q_SLOTS:
    void initTestCase() { translate(QStringLiteral("en_US")); }
    void cleanupTestCase() {
        // The view first, then the list it shows, and the translations last, once nothing on
        // screen can ask for a text.
        m_view.reset();
        m_list.reset();
        AppLocalizations::install(nullptr);
    }

    void gridAtSevenHundred() {
        DownloadListController& controller = listOf(gridItems());
        QVERIFY(showList(controller, 700, {{QStringLiteral("viewMode"), QStringLiteral("grid")}}));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("download_grid_surface_1")), 5000);
        // 700 px: three columns of (700 - 16 - 24) / 3 = 220 px.
        QCOMPARE(find(QStringLiteral("download_grid_surface_1"))->width(), 220.0);
        QVERIFY(find(QStringLiteral("download_group_grid_surface_tiktok_post_42")));
        QVERIFY(find(QStringLiteral("download_group_grid_surface_exec-1")));
        shoot(QStringLiteral("grid-700"));
    }

    void tiktokPostRowAndDetail() {
        DownloadListController& controller = listOf(QList<DownloadListItem>{tiktokPost()});
        QVERIFY(showList(controller, 1100));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("download_group_tiktok_metadata_tiktok_post_42")), 5000);
        shoot(QStringLiteral("tiktok-post-row"));

        const auto shown = postDetail();
        // Refers to the object `shown` owns, which therefore has to stay alive until the view is
        // reset at the end.
        TikTokPostDetailModel& post = *shown;
        QCOMPARE(post.description(),
                 QStringLiteral("harbourwalks / 1 MP4 + 1 JPG + 1 MP3 / Downloading 1 / Failed 1 / Completed 1"));
        // 22 is one of the post's outputs and 99 is not, so this is a partial selection of the
        // post: one of three, which select-all reports as 1.
        post.list()->setSelection({22, 99});
        QCOMPARE(post.selectAllState(), 1);
        QVERIFY(show(QStringLiteral("PostHost.qml"), {{QStringLiteral("post"), QVariant::fromValue(&post)}}));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("download_row_surface_23")), 5000);
        QVERIFY(find(QStringLiteral("tiktok_post_detail_footer")));
        shoot(QStringLiteral("tiktok-post-detail"));
        post.toggleSelectAll();
        // From a partial state the press picks what is missing, and it keeps 99, which belongs to
        // another view.
        QCOMPARE(post.list()->selection(), (QSet<qint64>{21, 22, 23, 99}));
        m_view.reset(); // before the post it shows
    }

    // The footer's batch bar shows once one of the post's own outputs is
    // picked, and takes no more than the file count and select-all leave.
    void postFooterHoldsTheBatchBar_data() {
        QTest::addColumn<int>("postWidth");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<bool>("fits");
        // At 1100 px the 400 px bar gets its full width. At 700 px a bar of 900 px can't fit, so
        // its slot has to shrink and clip.
        QTest::newRow("room to spare") << 1100 << 400 << true;
        QTest::newRow("wider than the footer") << 700 << 900 << false;
    }
    void postFooterHoldsTheBatchBar() {
        QFETCH(int, postWidth);
        QFETCH(int, barWidth);
        QFETCH(bool, fits);
        const auto picked = std::make_shared<PickedIds>();
        const auto post = postDetail(picked); // opening the post cleared the selection
        picked->set({99});                    // a download of another view
        QVERIFY(
            show(QStringLiteral("PostHost.qml"), {{QStringLiteral("post"), QVariant::fromValue(post.get())},
                                                  {QStringLiteral("postWidth"), postWidth},
                                                  {QStringLiteral("batchBarWidth"), barWidth}}));
        QQuickItem* lane = nullptr;
        // The assignment inside the check is meant: the lookup is repeated until it gives an item,
        // and `lane` then holds it.
        QTRY_VERIFY_WITH_TIMEOUT(lane = find(QStringLiteral("download_selection_lane_22")), 5000);
        // Looks the bar up on every call, since it may not exist while nothing is picked. An item
        // that is there but hidden or has no width does not count as shown.
        const auto barShown = [this] {
            QQuickItem* bar = find(QStringLiteral("stand_in_batch_bar"));
            return bar && bar->isVisible() && bar->width() > 0;
        };
        // Something is selected, but only 99, which is not the post's own.
        QVERIFY(!barShown());

        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          lane->mapToScene(QPointF(lane->width() / 2, lane->height() / 2)).toPoint());
        // The click adds to the selection instead of replacing it, and the order of picking is
        // kept.
        QCOMPARE(picked->state(), (QList<qint64>{99, 22}));
        QTRY_VERIFY_WITH_TIMEOUT(barShown(), 5000);
        QQuickItem* footer = find(QStringLiteral("tiktok_post_detail_footer"));
        QQuickItem* count = find(QStringLiteral("tiktok_post_file_count"));
        QQuickItem* selectAll = find(QStringLiteral("tiktok_post_select_all"));
        // An item's left edge in the footer's own coordinates. The items may have different
        // parents, so their plain x values could not be compared.
        const auto left = [footer](QQuickItem* item) { return item->mapToItem(footer, QPointF()).x(); };
        // The slot that holds the bar, with at least 8 px on either side: after the file count's
        // natural width and before select-all.
        QQuickItem* slot = find(QStringLiteral("tiktok_post_batch_actions"));
        // Laid out once the bar is in.
        QTRY_VERIFY(left(count) + count->implicitWidth() + 8 <= left(slot) &&
                    left(slot) + slot->width() + 8 <= left(selectAll));
        // Beside select-all, as wide as it asks when it fits.
        QCOMPARE(left(slot) + slot->width() + 8, left(selectAll));
        // Only the bar that fits has an exact width to compare. The wide one gets whatever the
        // file count and select-all leave over.
        if (fits)
            QCOMPARE(slot->width(), qreal(barWidth));
        // However wide the bar wants to be, select-all is not pushed out of the footer, and the
        // slot cuts off what sticks out.
        QVERIFY(left(selectAll) + selectAll->width() <= footer->width());
        QVERIFY(slot->clip());
        // Asks for a footer at least 44 px high, 60 less 16.
        QVERIFY(footer->height() + 16 >= 60);
        shoot(QStringLiteral("tiktok-post-footer-%1").arg(postWidth));

        // Select-all picks the rest of the post; a second press leaves the other download alone.
        post->toggleSelectAll();
        // The missing outputs are appended in the order of the post, 21 before 23, behind what was
        // picked already.
        QCOMPARE(picked->state(), (QList<qint64>{99, 22, 21, 23}));
        post->toggleSelectAll();
        // With the whole post picked, the press drops its three outputs only.
        QCOMPARE(picked->state(), QList<qint64>{99});
        QTRY_VERIFY(!barShown());
        m_view.reset(); // before the post it shows
    }

    void libraryAtItsThreeLayouts() {
        // Dates come from a fixed formatter, so the pictures do not change from day to day.
        PlaylistLibraryModel library({nullptr, {}, [](const QDateTime&) { return QStringLiteral("Dec 18, 2026"); }});
        using S = DownloadStatus;
        library.setItems(
            {libraryItem(QStringLiteral("PLa"), QStringLiteral("Jazz classics"), PlaylistLibraryKind::source,
                         {S::completed, S::completed, S::completed}),
             libraryItem(QStringLiteral("fav"), QStringLiteral("Favourites"), PlaylistLibraryKind::user,
                         {S::downloading, S::failed, S::failed}),
             libraryItem(QStringLiteral("batch_1"), QStringLiteral("Conference talks"), PlaylistLibraryKind::batch,
                         {S::completed, S::failed}),
             libraryItem(QStringLiteral("empty"), QStringLiteral("Nothing yet"), PlaylistLibraryKind::user, {})});
        // One width from each range of the layout, whose thresholds are 760 and 1180. The same
        // library serves all three views, and show() drops the previous view each time.
        for (const auto& [width, columns] : {std::pair{700, 1}, std::pair{900, 2}, std::pair{1300, 3}}) {
            QVERIFY(show(QStringLiteral("LibraryHost.qml"),
                         {{QStringLiteral("library"), QVariant::fromValue(&library)},
                          {QStringLiteral("libraryWidth"), width}}));
            // A card's name joins the kind and the id, as in "source:PLa".
            QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playlist_library_card_source:PLa")), 5000);
            QCOMPARE(library.columns(width), columns);
            // A playlist without downloads has nothing to play, so its button is there but
            // disabled.
            QVERIFY(!find(QStringLiteral("playlist_library_play_user:empty"))->isEnabled());
            shoot(QStringLiteral("library-%1").arg(width));
        }
        m_view.reset(); // before the library it shows
    }

    void arabicListIsMirrored() {
        // Installed before the list and the view are built, so they come up with Arabic texts. The
        // mirroring is asked for separately, through the "rtl" property.
        translate(QStringLiteral("ar"));
        DownloadListController& controller = listOf(gridItems());
        QVERIFY(showList(controller, 1248, {{QStringLiteral("rtl"), true}}));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("download_group_surface_tiktok_post_42")), 5000);
        // Mirrored: the open chevron sits at the row's left end.
        QQuickItem* open = find(QStringLiteral("download_group_open_tiktok_post_42"));
        QQuickItem* row = find(QStringLiteral("download_group_surface_tiktok_post_42"));
        // Measured in the row's coordinates: the chevron's left edge has to lie in the left half.
        QVERIFY(open->mapToItem(row, QPointF()).x() < row->width() / 2);
        shoot(QStringLiteral("list-arabic"));
        // The installed translations are shared by the whole class, so English is put back for
        // whatever runs after this.
        translate(QStringLiteral("en_US"));
    }
};

KORVEL_TEST_CLASS(CardViewsTest);
#include "tst_card_views.moc"
