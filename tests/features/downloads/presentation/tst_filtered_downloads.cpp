#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "../domain/enum_compare.h"
#include "features/downloads/presentation/download_list_model.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/download_runtime/domain/runtime/download_list_filters.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "notifier_fixture.h"
#include "support/held_match_runner.h"
#include "support/inline_match_runner.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// A failed download of that title: neither its status nor its link holds
// the letters the searches below type.
static DownloadEntity titled(qint64 id, const QString& title) {
    DownloadEntity row = makeRow(id, DownloadStatus::failed);
    row.title = title;
    return row;
}

// The filtered list of a fixture's rows, under a stored filter of its own.
struct Filtered {
    explicit Filtered(NotifierFixture& f, TextLookup tr = {},
                      std::shared_ptr<DownloadMatchRunner> matches = std::make_shared<InlineMatchRunner>())
        : store(makeMemoryStore())
        , filter(std::make_shared<FilterNotifier>(std::make_shared<FilterPersistenceService>(store.store), true))
        , list(std::shared_ptr<DownloadsNotifier>(f.notifier.get(), [](DownloadsNotifier*) {}), filter, f.progress,
               {{}, {}, {}, f.clock, std::move(tr)}, std::move(matches)) {}
    MemoryStore store;
    std::shared_ptr<FilterNotifier> filter;
    FilteredDownloads list;
};

class FilteredDownloadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabAndSortSurviveARestart() {
        auto m = makeMemoryStore();
        auto persistence = std::make_shared<FilterPersistenceService>(m.store);
        {
            FilterNotifier filter(persistence, true);
            filter.selectTab(int(FilterTab::audio));
            filter.updateSort(int(SortOption::sizeLargest));
            filter.updateSearchQuery(QStringLiteral("x"));
            QTRY_COMPARE(m.store->getString(FilterPersistenceService::sortKey),
                         QStringLiteral("sizeLargest"));
        }
        FilterNotifier again(persistence, true);
        KORVEL_COMPARE_ENUM(again.state().selectedTab, FilterTab::audio);
        KORVEL_COMPARE_ENUM(again.state().sortOption, SortOption::sizeLargest);
        QVERIFY(again.state().searchQuery.isEmpty());
    }

    void aBrandWithoutPlaylistTabStoresAllBack() {
        auto m = makeMemoryStore({{FilterPersistenceService::tabKey, text("playlist")},
                                  {FilterPersistenceService::sortKey, text("noSuchOrder")}});
        FilterNotifier filter(std::make_shared<FilterPersistenceService>(m.store), false);
        KORVEL_COMPARE_ENUM(filter.state().selectedTab, FilterTab::all);
        KORVEL_COMPARE_ENUM(filter.state().sortOption, SortOption::dateNewest);
        QTRY_COMPARE(m.store->getString(FilterPersistenceService::tabKey), QStringLiteral("all"));
    }

    void operationsChangeOnlyWhatTheySay() {
        auto m = makeMemoryStore();
        FilterNotifier filter(std::make_shared<FilterPersistenceService>(m.store), true);
        filter.selectPlatform(QStringLiteral("youtube"));
        filter.updateSearchQuery(QStringLiteral(" cats "));
        filter.setDateRange(int(DownloadDateRange::today));
        filter.selectTab(int(FilterTab::video));
        QVERIFY(filter.selectedPlatform().isEmpty());
        QCOMPARE(filter.searchQuery(), QStringLiteral(" cats "));
        QCOMPARE(filter.dateRange(), int(DownloadDateRange::today));
        filter.clearAllFilters();
        QVERIFY(!filter.hasActiveFilters());
        filter.toggleStatusFilter(int(DownloadStatus::failed));
        QVERIFY(filter.hasActiveFilters());
        filter.toggleStatusFilter(int(DownloadStatus::failed));
        QVERIFY(!filter.hasActiveFilters());
        QCOMPARE(filter.selectedTab(), int(FilterTab::video));
        filter.selectTab(42); // out of range: ignored
        QCOMPARE(filter.selectedTab(), int(FilterTab::video));
    }

    void theListFollowsRowsAndFilterButNotOtherStateChanges() {
        DownloadEntity song = makeRow(2, DownloadStatus::completed);
        song.filename = QStringLiteral("song.mp3");
        NotifierFixture f(
            {makeRow(1, DownloadStatus::completed), song, makeRow(3, DownloadStatus::downloading)});
        f.create();
        Filtered filtered(f);
        const auto& filter = filtered.filter;
        FilteredDownloads& list = filtered.list;
        QCOMPARE(list.model()->count(), 3);
        QCOMPARE(list.tabCounts().value(QStringLiteral("audio")).toInt(), 1);
        QCOMPARE(list.availableTabs(),
                 (QList<int>{int(FilterTab::all), int(FilterTab::video), int(FilterTab::audio)}));

        filter->selectTab(int(FilterTab::audio));
        QCOMPARE(list.model()->count(), 1);
        filter->selectTab(int(FilterTab::all));

        QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
        // A watch error changes the state but not the rows.
        f.store->errorListener(std::make_exception_ptr(AppException::storage(QStringLiteral("locked"))));
        QCOMPARE(changed.count(), 0);
        // A live progress tick changes one row's progress roles.
        f.progress->reportLive(3, 10, 100, 5);
        QCOMPARE(changed.count(), 1);
        // A status change changes that row only (its live bytes give way to
        // the stored ones too).
        f.store->setStatus(3, DownloadStatus::completed);
        QVERIFY(changed.count() >= 2);
        for (const auto& signal : changed)
            QCOMPARE(signal[0].value<QModelIndex>().row(), list.model()->indexOfId(3));
        QCOMPARE(reset.count(), 0);
    }

    // The filter drawer's chips read the status counts when the counts are
    // announced: a row that finishes changes no tab's count, yet moves
    // between two statuses.
    void aFinishedRowIsAnnouncedInTheStatusCounts() {
        NotifierFixture f({makeRow(1, DownloadStatus::completed), makeRow(2, DownloadStatus::pending)});
        f.create();
        Filtered filtered(f);
        FilteredDownloads& list = filtered.list;
        QCOMPARE(list.statusCounts().value(DownloadStatus::pending), 1);
        const QVariantMap tabs = list.tabCounts();
        QSignalSpy announced(&list, &FilteredDownloads::countsChanged);
        f.store->setStatus(2, DownloadStatus::completed);
        QTRY_COMPARE(announced.count(), 1);
        QCOMPARE(list.tabCounts(), tabs);
        QCOMPARE(list.statusCounts().value(DownloadStatus::pending), 0);
        QCOMPARE(list.statusCounts().value(DownloadStatus::completed), 2);
    }

    // A search narrows the rows, not the counts the chips read; a tab or a
    // platform picked while searching counts that tab's downloads.
    void aSearchKeepsTheCountsATabOrPlatformRecounts() {
        DownloadEntity song = makeRow(2, DownloadStatus::failed);
        song.filename = QStringLiteral("song.mp3");
        song.platform = QStringLiteral("vimeo");
        DownloadEntity clip = makeRow(1, DownloadStatus::completed);
        clip.platform = QStringLiteral("youtube");
        NotifierFixture f({clip, song, makeRow(3, DownloadStatus::completed)});
        f.create();
        Filtered filtered(f);
        FilteredDownloads& list = filtered.list;
        QSignalSpy announced(&list, &FilteredDownloads::countsChanged);
        filtered.filter->updateSearchQuery(QStringLiteral("song"));
        QCOMPARE(list.model()->count(), 1);
        QCOMPARE(announced.count(), 0);
        QCOMPARE(list.statusCounts().value(DownloadStatus::completed), 2);
        filtered.filter->selectTab(int(FilterTab::audio));
        QCOMPARE(announced.count(), 1);
        QVERIFY(list.statusCounts() == (QMap<DownloadStatus, int>{{DownloadStatus::failed, 1}}));
        QVERIFY(list.platformsInOrder() == QList<VideoPlatform>{VideoPlatform::vimeo});
        filtered.filter->selectTab(int(FilterTab::all));
        filtered.filter->selectPlatform(QStringLiteral("youtube"));
        QVERIFY(list.statusCounts() == (QMap<DownloadStatus, int>{{DownloadStatus::completed, 1}}));
        QCOMPARE(list.model()->count(), 0);
    }

    // Most downloads first; equal counts by the translated name, which is
    // not the order of the stored names here.
    void platformsComeMostDownloadsFirstThenByName() {
        const auto on = [](qint64 id, const QString& platform) {
            DownloadEntity row = makeRow(id, DownloadStatus::completed);
            row.platform = platform;
            return row;
        };
        NotifierFixture f({on(1, QStringLiteral("vimeo")), on(2, QStringLiteral("youtube")),
                           on(3, QStringLiteral("youtube")), on(4, QStringLiteral("reddit")),
                           on(5, QStringLiteral("tiktok"))});
        f.create();
        const QHash<QString, QString> names{{QStringLiteral("platforms.vimeo"), QStringLiteral("B")},
                                            {QStringLiteral("platforms.reddit"), QStringLiteral("C")},
                                            {QStringLiteral("platforms.tiktok"), QStringLiteral("A")}};
        Filtered filtered(f, [&](const QString& key) { return names.value(key, key); });
        QStringList order;
        for (const VideoPlatform platform : filtered.list.platformsByCount())
            order << name(platform);
        QCOMPARE(order, (QStringList{"youtube", "tiktok", "vimeo", "reddit"}));
    }

    // A key typed while a match runs makes that match's result stale: the
    // list never shows it, and the latest key is matched once it ends.
    void aStaleKeysResultIsDropped() {
        NotifierFixture f({titled(1, QStringLiteral("kitten")), titled(2, QStringLiteral("kite")),
                           titled(3, QStringLiteral("dog"))});
        f.create();
        auto runner = std::make_shared<HeldMatchRunner>();
        Filtered filtered(f, {}, runner);
        FilteredDownloads& list = filtered.list;
        QSignalSpy shown(&list, &FilteredDownloads::rowsFiltered);
        filtered.filter->updateSearchQuery(QStringLiteral("kit"));
        filtered.filter->updateSearchQuery(QStringLiteral("kitt"));
        QCOMPARE(runner->held.size(), size_t(1));
        runner->finishOldest();
        QTRY_COMPARE(runner->held.size(), size_t(1));
        QCOMPARE(runner->held.front().match.filter.searchQuery, QStringLiteral("kitt"));
        QCOMPARE(shown.count(), 0);
        QCOMPARE(list.model()->count(), 3);
        runner->finishOldest();
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(list.model()->count(), 1);
        QCOMPARE(list.model()->rows().at(0).id, 1);
    }

    // A row that changes while a key's match runs is matched again as it
    // is now: the list shows it changed, and filtered from the new rows.
    void aRowChangedDuringAMatchShowsChanged() {
        NotifierFixture f({titled(1, QStringLiteral("kite")), titled(2, QStringLiteral("dog")),
                           titled(3, QStringLiteral("cat"))});
        f.create();
        auto runner = std::make_shared<HeldMatchRunner>();
        Filtered filtered(f, {}, runner);
        FilteredDownloads& list = filtered.list;
        filtered.filter->updateSearchQuery(QStringLiteral("kite"));
        DownloadEntity& renamed = *f.store->find(2);
        renamed.title = QStringLiteral("kite runner");
        renamed.updatedAt = Instant(std::chrono::seconds(5000));
        f.store->emitRows();
        const auto& downloads = f.notifier->state().downloads;
        QTRY_VERIFY(downloads.size() == 3 && downloads.at(1).title == QStringLiteral("kite runner"));
        QCOMPARE(list.model()->count(), 3); // as before the key, until a match ends
        runner->finishOldest();
        QTRY_COMPARE(runner->held.size(), size_t(1));
        QCOMPARE(list.model()->count(), 3);
        runner->finishOldest();
        QTRY_COMPARE(list.model()->count(), 2);
        QCOMPARE(list.model()->rows().at(list.model()->indexOfId(2)).title, QStringLiteral("kite runner"));
        QVERIFY(list.filteredFrom().isSharedWith(f.notifier->state().downloads));
    }

    // A new list is matched and counted away from the main thread: until
    // its match ends the list shows the rows and counts it had; a list that
    // comes meanwhile is matched once it ends, and only the latest list's
    // rows and counts are shown, announced rows first. Whenever either is
    // announced, the counts are those of the rows the model shows.
    void aNewListsRowsAndCountsComeTogether() {
        NotifierFixture f({titled(1, QStringLiteral("a")), titled(2, QStringLiteral("b")),
                           titled(3, QStringLiteral("c"))});
        f.create();
        auto runner = std::make_shared<HeldMatchRunner>();
        Filtered filtered(f, {}, runner);
        FilteredDownloads& list = filtered.list;
        const QString all = toString(FilterTab::all);
        QStringList announced;
        const auto consistent = [&](const QString& what) {
            int statuses = 0;
            for (const int count : list.statusCounts())
                statuses += count;
            announced << QStringLiteral("%1 %2/%3/%4")
                             .arg(what)
                             .arg(list.model()->count())
                             .arg(list.tabCounts().value(all).toInt())
                             .arg(statuses);
        };
        connect(&list, &FilteredDownloads::rowsFiltered, this, [&] { consistent(QStringLiteral("rows")); });
        connect(&list, &FilteredDownloads::countsChanged, this, [&] { consistent(QStringLiteral("counts")); });
        QCOMPARE(list.tabCounts().value(all).toInt(), 3);
        for (const qint64 id : {4, 5}) {
            f.store->rows.append(titled(id, QStringLiteral("new")));
            f.store->emitRows();
            QTRY_COMPARE(f.notifier->state().downloads.size(), qsizetype(id));
            QCOMPARE(runner->held.size(), size_t(1));
            QCOMPARE(list.model()->count(), 3);
            QCOMPARE(list.tabCounts().value(all).toInt(), 3);
        }
        QVERIFY(runner->held.front().match.countedGroups.has_value());
        runner->finishOldest();
        QTRY_COMPARE(runner->held.size(), size_t(1));
        QCOMPARE(runner->held.front().match.rows.size(), qsizetype(5));
        QVERIFY(runner->held.front().match.countedGroups.has_value());
        QVERIFY(announced.isEmpty());
        runner->finishOldest();
        QTRY_COMPARE(announced, (QStringList{"rows 5/5/5", "counts 5/5/5"}));
        QVERIFY(list.filteredFrom().isSharedWith(f.notifier->state().downloads));
        // A key's match reads the list as counted: it counts nothing again.
        filtered.filter->updateSearchQuery(QStringLiteral("new"));
        QCOMPARE(runner->held.size(), size_t(1));
        QVERIFY(!runner->held.front().match.countedGroups.has_value());
        runner->finishOldest();
        QTRY_COMPARE(announced.last(), QStringLiteral("rows 2/5/5"));
    }
};

KORVEL_TEST_CLASS(FilteredDownloadsTest);
#include "tst_filtered_downloads.moc"
