/*
 * Shows the paged history list in a window over an in-memory history that a test can change while
 * the list is on screen. The controller fetches entries through the callbacks of NumberedHistory,
 * the manager model hands them to HistoryEntryList.qml, and the tests inspect the rows that the
 * list builds. New entries are brought in by changing the history and its revision, passing that
 * revision to the controller and advancing the fixture's timers. Rows are found by their
 * anchorIdentity, which carries the download's id as text.
 */
#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "../../download_list/view_items.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "../history/history_entry_fixture.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "features/home/presentation/home_manager_model.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"
#include "support/inline_match_runner.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A history of numbered downloads, newest (highest number) first, in one
// page; `newest` grows as downloads arrive.
struct NumberedHistory {
    // Entries run from this number down to 1, so index i shows number newest - i: with 60, index
    // 20 is entry 40.
    int newest = 60;
    // The number of an entry that holds no download, 0 for none.
    int withoutDownload = 0;
    // Sent back with pages and patches alike. A test raises it here before it passes it to the
    // controller, so that the loaded page carries the revision that was announced.
    DownloadHistoryRevision revision;

    // Ignores the query, so filters and page limits have no effect on the result.
    QCoro::Task<DownloadHistoryPage> load(DownloadHistoryQuery, bool count) {
        DownloadHistoryPage page;
        for (int n = newest; n > 0; --n) {
            page.entries << historyEntry(n);
            // The entry keeps its place in the page but loses its download, and with it the object
            // that would carry the title.
            if (n == withoutDownload)
                page.entries.last().representative.reset();
            else
                page.entries.last().representative->title = QStringLiteral("History clip %1").arg(n);
        }
        // The total is filled in on request; otherwise it keeps its default.
        if (count)
            page.matchingCount = newest;
        page.revision = revision;
        co_return page;
    }

    // Returns the entries as they came, so a lifecycle refresh changes no row under the test.
    QCoro::Task<DownloadHistoryLifecyclePatch> refresh(QList<DownloadHistoryEntry> entries) {
        DownloadHistoryLifecyclePatch patch;
        patch.entries = std::move(entries);
        patch.revision = revision;
        co_return patch;
    }
};

// The manager of the brand that pages its history, over that history.
struct PagedManagerFixture {
    // Members are destroyed from the last to the first, so the manager and the controller are
    // released before the history and the downloads they were built on.
    NotifierFixture downloads;
    MemoryStore prefs = makeMemoryStore();
    std::shared_ptr<FilterNotifier> filter =
        std::make_shared<FilterNotifier>(std::make_shared<FilterPersistenceService>(prefs.store), true);
    std::shared_ptr<DownloadsNotifier> notifier;
    NumberedHistory history;
    std::shared_ptr<DownloadHistoryController> controller;
    std::unique_ptr<HomeManagerModel> manager;

    // The controller's callbacks capture this, so the fixture has to stay where it was constructed
    // and must not be copied or moved.
    PagedManagerFixture() {
        downloads.create();
        downloads.settle();
        // The empty deleter leaves ownership with the NotifierFixture; this pointer just satisfies
        // interfaces that want a shared one.
        notifier = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        FilteredDownloadsSources sources;
        sources.clock = downloads.clock;
        auto filtered = std::make_shared<FilteredDownloads>(notifier, filter, downloads.progress, sources,
                                                       std::make_shared<test::InlineMatchRunner>());
        controller = std::make_shared<DownloadHistoryController>(
            [this](DownloadHistoryQuery q, bool count) { return history.load(std::move(q), count); },
            [this](QList<DownloadHistoryEntry> entries) { return history.refresh(std::move(entries)); },
            downloads.timers);
        // The brand decides whether history is paged, which the first test confirms through
        // pagedHistory() before relying on it.
        manager = std::make_unique<HomeManagerModel>(
            HomeManagerModel::Sources{notifier, filter, filtered, std::make_shared<BatchSelectionNotifier>(),
                                      [c = controller] { return c; }, Brand::dunvale});
    }
};

// The row of the paged history list that shows the download, if built.
QQuickItem* historyRow(QQuickItem* list, qint64 id) {
    auto* flick = qobject_cast<QQuickItem*>(list);
    // A list view parents its rows to its contentItem, not to itself, so they have to be looked up
    // there.
    const auto* content = flick->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* row : content->childItems()) {
        // Hidden children are skipped, as a list may keep rows it does not show. Children without
        // an anchorIdentity yield an empty text, which never equals a number.
        if (row->isVisible() && row->property("anchorIdentity").toString() == QString::number(id))
            return row;
    }
    return nullptr;
}

// Shows the manager's paged history list in `view`; the list view, once shown.
QQuickItem* showHistoryList(QQuickView& view, HomeManagerModel* manager) {
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Has to come before setSource, which creates the root item and would otherwise do so without
    // a manager.
    view.setInitialProperties({{QStringLiteral("manager"), QVariant::fromValue(manager)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(900, 600);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Home/HistoryEntryList.qml")));
    // Without a root the QML failed to load; the null result then fails the caller's QVERIFY.
    if (!view.rootObject())
        return nullptr;
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return nullptr;
    return findItem(view.rootObject(), QStringLiteral("download_list_view"));
}

} // namespace

// Each test declares its fixture before its view, so the view is destroyed first and never
// outlives the manager it shows.
class HistoryResultsRefreshTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    // Scrolled down, newer history is held back: the refresh above the
    // list applies it, and the row at the top stays where it was.
    void heldHistoryAppliesInPlace() {
        PagedManagerFixture f;
        QVERIFY(f.manager->pagedHistory());
        f.controller->updateQuery(DownloadHistoryQuery(), false);
        QTRY_COMPARE(f.controller->state().entries.size(), 60);

        QQuickView view;
        QQuickItem* list = showHistoryList(view, f.manager.get());
        QVERIFY(list);
        // Mode 0 is ListView.Beginning, which puts index 20, entry 40, at the top of the view.
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 20), Q_ARG(int, 0)));
        QQuickItem* anchor = nullptr;
        QTRY_VERIFY((anchor = historyRow(list, 40)));

        // Three downloads arrive while the user looks further down.
        f.history.newest = 63;
        f.history.revision.lifecycle = 1;
        f.controller->handleRevision(f.history.revision);
        // The controller runs on these timers, so advancing them by hand replaces a real wait.
        f.downloads.timers->advance(std::chrono::seconds(1));
        QTRY_VERIFY(f.manager->historyHeld());
        QQuickItem* refresh = findItem(view.rootObject(), QStringLiteral("download_history_results_updated"));
        QVERIFY(refresh);
        QTRY_VERIFY(refresh->isVisible());
        // Looked up again because the list may have built the row anew since the first search.
        QTRY_VERIFY((anchor = historyRow(list, 40)));
        // Measured with the refresh already visible, so that the comparison after the click starts
        // from the settled layout.
        const qreal before = anchor->mapToScene({0, 0}).y();
        QDir().mkpath(QStringLiteral("/tmp/shots/home"));
        QVERIFY(view.grabWindow().save(QStringLiteral("/tmp/shots/home/history_results_held.png")));

        QTest::mouseClick(
            &view, Qt::LeftButton, {},
            refresh->mapToScene(QPointF(refresh->width() / 2, refresh->height() / 2)).toPoint());
        QTRY_COMPARE(f.controller->state().entries.size(), 63);
        QTRY_VERIFY(!refresh->isVisible());
        // Three newer entries move entry 40 from index 20 to index 23, so it stays in place only
        // if the list scrolls by as much as was added above. Half a pixel allows for rounding.
        QTRY_VERIFY((anchor = historyRow(list, 40)) && qAbs(anchor->mapToScene({0, 0}).y() - before) < 0.5);
        QVERIFY(view.grabWindow().save(QStringLiteral("/tmp/shots/home/history_results_applied.png")));
    }

    // An entry that holds no download shows, but offers no selection and no
    // anchor; the entries around it select by their download's id.
    void anEntryWithoutADownloadIsNotSelectable() {
        PagedManagerFixture f;
        f.history.newest = 5;
        f.history.withoutDownload = 3;
        f.controller->updateQuery(DownloadHistoryQuery(), false);
        QTRY_COMPARE(f.controller->state().entries.size(), 5);
        QQuickView view;
        QQuickItem* list = showHistoryList(view, f.manager.get());
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 5);
        QQuickItem* row = nullptr;
        QTRY_VERIFY((row = historyRow(list, 4)));
        QVERIFY(row->property("hasId").toBool());
        // Takes the download's id, not the row's index: entry 4 is the second row here.
        f.manager->toggleSelected(4);
        QTRY_VERIFY(row->property("selected").toBool());

        QStringList anchors;
        bool someRowLacksAnId = false;
        for (QQuickItem* each : list->property("contentItem").value<QQuickItem*>()->childItems()) {
            // Items inside the contentItem that are not entry rows have no hasId property and are
            // left out.
            if (!each->isVisible() || !each->property("hasId").isValid())
                continue;
            anchors << each->property("anchorIdentity").toString();
            if (!each->property("hasId").toBool()) {
                someRowLacksAnId = true;
                QVERIFY(!each->property("selected").toBool());
            }
        }
        QVERIFY(someRowLacksAnId);
        anchors.sort();
        // Five rows give five anchors. Entry 3 contributes the empty text, which sorts to the
        // front.
        QCOMPARE(anchors, (QStringList{QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5")}));
    }
};

KORVEL_TEST_CLASS(HistoryResultsRefreshTest);
#include "tst_history_results_refresh.moc"
