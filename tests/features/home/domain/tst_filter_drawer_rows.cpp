/*
 * Pins the filter drawer: which rows a brand shows and in what order, which choices become chips
 * and which go to the overflow menu, and how many filters count as active. Tests fill a
 * FilterDrawerInputs, call filterDrawerRows and pick one row by kind. Chips are then flattened to
 * short strings, so one list comparison covers label, count, selection and order. The active count
 * is tested apart, straight from a FilterState.
 */
#include "features/home/domain/filter_drawer_rows.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

using S = DownloadStatus;
using D = DownloadDateRange;
using P = VideoPlatform;

// Writes a chip as its label key, then " (n)" if the count is above zero, then "*" if it is
// selected. A selected chip with count 3 reads "platforms.tiktok (3)*"; a count of zero leaves no
// trace in the text.
QStringList labels(const QList<FilterDrawerChip>& chips)
{
    QStringList out;
    for (const FilterDrawerChip& chip : chips)
        out << chip.labelKey + (chip.count > 0 ? QStringLiteral(" (%1)").arg(chip.count) : QString())
                + (chip.selected ? QStringLiteral("*") : QString());
    return out;
}

// Falls back to a default row when the kind is absent. A caller that then indexes chips needs the
// row to exist, so a missing row shows up as a failed list comparison first.
FilterDrawerRow rowOf(const QList<FilterDrawerRow>& rows, FilterDrawerRowKind kind)
{
    for (const FilterDrawerRow& row : rows)
        if (row.kind == kind)
            return row;
    return {};
}

QList<FilterDrawerRowKind> kinds(const QList<FilterDrawerRow>& rows)
{
    QList<FilterDrawerRowKind> out;
    for (const FilterDrawerRow& row : rows)
        out << row.kind;
    return out;
}

// The order of the pairs becomes the order of in.platforms, which the platform row follows. A
// platform with count 0 is still listed, and anyDownloads is set whatever the counts are.
FilterDrawerInputs withPlatforms(QList<std::pair<P, int>> counts)
{
    FilterDrawerInputs in;
    in.anyDownloads = true;
    for (const auto& [platform, count] : counts) {
        in.platforms << platform;
        in.platformCounts.insert(platform, count);
    }
    return in;
}

} // namespace

class FilterDrawerRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsInTheBrandsOrder()
    {
        using K = FilterDrawerRowKind;
        FilterDrawerInputs in = withPlatforms({{P::youtube, 2}});
        QCOMPARE(kinds(filterDrawerRows(Brand::korvel, in)), (QList<K>{K::platform, K::date, K::status}));
        // Dunvale adds a media type row in front and puts status ahead of platform and date.
        QCOMPARE(kinds(filterDrawerRows(Brand::dunvale, in)), (QList<K>{K::mediaType, K::status, K::platform, K::date}));
        // No downloads: no platform row, even with a platform selected; the
        // playlist tab has no media type row.
        in.anyDownloads = false;
        // These two settings carry over into both calls below: the selected platform must not
        // bring its row back, and the playlist tab removes dunvale's media type row.
        in.filter.selectedPlatform = P::youtube;
        in.filter.selectedTab = FilterTab::playlist;
        QCOMPARE(kinds(filterDrawerRows(Brand::ostrane, in)), (QList<K>{K::date, K::status}));
        QCOMPARE(kinds(filterDrawerRows(Brand::dunvale, in)), (QList<K>{K::status, K::date}));
    }

    void statusRow_data()
    {
        QTest::addColumn<Brand>("brand");
        QTest::addColumn<QSet<S>>("selected");
        QTest::addColumn<int>("watch");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QStringList>("menu");
        const QString all = QStringLiteral("navigation.all");
        const QString watching = QStringLiteral("watchStatus.filterWatching");
        const QString unwatched = QStringLiteral("watchStatus.filterUnwatched");
        // Counts throughout: completed 3, failed 1, queued 2, merging 0.
        QTest::newRow("counted only") << Brand::korvel << QSet<S>{} << int(WatchFilter::all)
                                      << QStringList{all + "*", watching, unwatched, "downloadStatus.completed (3)", "downloadStatus.failed (1)"}
                                      << QStringList{"downloadStatus.queued (2)"};
        // Selection keeps a status on view but does not move it: paused appears among the chips,
        // merging stays in the menu, both starred without a number. With statuses selected the
        // "all" chip loses its star.
        QTest::newRow("a selected status keeps its chip without a count")
            << Brand::korvel << QSet<S>{S::paused, S::merging} << int(WatchFilter::unwatched)
            << QStringList{all, watching, unwatched + "*", "downloadStatus.completed (3)", "downloadStatus.paused*", "downloadStatus.failed (1)"}
            << QStringList{"downloadStatus.queued (2)", "downloadStatus.merging*"};
        // The watch filter is set here on purpose to show that dunvale ignores it. Active and
        // paused appear without a count, where korvel would drop them.
        QTest::newRow("dunvale: every first-group status, no watch chips")
            << Brand::dunvale << QSet<S>{} << int(WatchFilter::watching)
            << QStringList{all + "*", "downloadStatus.active", "downloadStatus.completed (3)", "downloadStatus.paused", "downloadStatus.failed (1)"}
            << QStringList{"downloadStatus.queued (2)"};
    }
    void statusRow()
    {
        QFETCH(Brand, brand);
        QFETCH(QSet<S>, selected);
        QFETCH(int, watch);
        FilterDrawerInputs in;
        in.filter.statusFilters = selected;
        in.filter.watchFilter = WatchFilter(watch);
        in.statusCounts = {{S::completed, 3}, {S::failed, 1}, {S::queued, 2}, {S::merging, 0}};
        // The inputs name no platforms and leave anyDownloads at its default; the status row has
        // to be there all the same.
        const FilterDrawerRow row = rowOf(filterDrawerRows(brand, in), FilterDrawerRowKind::status);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, menu);
        QCOMPARE(labels(row.chips), chips);
        QCOMPARE(labels(row.menu), menu);
        // The first chip resets the statuses instead of toggling one.
        QCOMPARE(row.chips[0].action, FilterDrawerAction::clearStatuses);
    }

    void aStatusRowWithNothingForTheMenuHasNone()
    {
        FilterDrawerInputs in;
        // Completed belongs to the chips, so with no queued or merging downloads the menu has
        // nothing to hold.
        in.statusCounts = {{S::completed, 2}};
        QVERIFY(rowOf(filterDrawerRows(Brand::korvel, in), FilterDrawerRowKind::status).menu.isEmpty());
    }

    void platformRow_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QStringList>("menu");
        const QString all = QStringLiteral("downloads.allPlatforms");
        // The first three platforms get chips and the rest go to the menu. Threads has count 0, so
        // it prints without a number.
        QTest::newRow("none selected") << QString()
            << QStringList{all + "*", "platforms.youtube (5)", "platforms.tiktok (3)", "platforms.vimeo (2)"}
            << QStringList{"platforms.reddit (1)", "platforms.threads"};
        QTest::newRow("one of the three") << QStringLiteral("tiktok")
            << QStringList{all, "platforms.youtube (5)", "platforms.tiktok (3)*", "platforms.vimeo (2)"}
            << QStringList{"platforms.reddit (1)", "platforms.threads"};
        // The selected platform replaces vimeo as the third chip and leaves the menu; vimeo drops
        // to the head of the menu, in front of reddit, so the original order is kept.
        QTest::newRow("from the menu: takes the third place") << QStringLiteral("threads")
            << QStringList{all, "platforms.youtube (5)", "platforms.tiktok (3)", "platforms.threads*"}
            << QStringList{"platforms.vimeo (2)", "platforms.reddit (1)"};
    }
    void platformRow()
    {
        QFETCH(QString, selected);
        FilterDrawerInputs in =
            withPlatforms({{P::youtube, 5}, {P::tiktok, 3}, {P::vimeo, 2}, {P::reddit, 1}, {P::threads, 0}});
        // An empty column value means no platform is selected and leaves the field at its default;
        // other values are read as the database spelling of the platform.
        if (!selected.isEmpty())
            in.filter.selectedPlatform = VideoPlatformX::fromDbString(selected);
        const FilterDrawerRow row = rowOf(filterDrawerRows(Brand::korvel, in), FilterDrawerRowKind::platform);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, menu);
        QCOMPARE(labels(row.chips), chips);
        QCOMPARE(labels(row.menu), menu);
        QCOMPARE(row.chips[0].value.toString(), QString()); // all platforms clears the choice
        // Index 1 is youtube in all three rows, as only the third place is given away.
        QCOMPARE(row.chips[1].platform, QStringLiteral("youtube"));
        // The first menu entry is reddit or, in the last row, vimeo; both carry this general icon.
        QCOMPARE(row.menu[0].icon, QStringLiteral("public"));
    }

    void dateRow_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<QStringList>("chips");
        const QStringList four{"activityCenter.dateAllTime", "activityCenter.dateToday", "activityCenter.dateLast7Days",
                               "activityCenter.dateLast30Days"};
        // Copies the list before adding the star, so that four stays unmarked for the second row.
        QStringList today = four;
        today[1] += "*";
        QTest::newRow("one of the four") << int(D::today) << today;
        // Unlike a platform, a range from the menu is added behind the four fixed chips and
        // displaces none of them.
        QTest::newRow("from the menu: a fifth chip") << int(D::last90Days)
                                                      << four + QStringList{"activityCenter.dateLast90Days*"};
    }
    void dateRow()
    {
        QFETCH(int, range);
        FilterDrawerInputs in;
        in.filter.dateRange = D(range);
        const FilterDrawerRow row = rowOf(filterDrawerRows(Brand::korvel, in), FilterDrawerRowKind::date);
        QFETCH(QStringList, chips);
        QCOMPARE(labels(row.chips), chips);
        QStringList menu{"activityCenter.yesterday", "activityCenter.dateLast90Days", "activityCenter.dateLast6Months",
                         "activityCenter.dateLast12Months"};
        // The chosen range is also starred in the menu: it appears there and as the fifth chip at
        // the same time.
        if (D(range) == D::last90Days)
            menu[1] += "*";
        QCOMPARE(labels(row.menu), menu);
    }

    void activeFilterCount_data()
    {
        QTest::addColumn<Brand>("brand");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSet<S>>("statuses");
        QTest::addColumn<bool>("platform");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("watch");
        QTest::addColumn<int>("count");
        const int all = int(FilterTab::all);
        // Watching is set and the result is still 0, so the watch filter does not add to the
        // count.
        QTest::newRow("a watch filter alone") << Brand::korvel << all << QSet<S>{} << false << int(D::allTime)
                                              << int(WatchFilter::watching) << 0;
        // Two statuses, one platform and one date range make 4; korvel's video tab adds nothing.
        QTest::newRow("each status counts") << Brand::korvel << int(FilterTab::video) << QSet<S>{S::failed, S::paused}
                                            << true << int(D::today) << int(WatchFilter::all) << 4;
        // The same total by another route: the video tab, the two statuses taken together, the
        // platform and the date range count 1 each. The tab and status rules would have to change
        // together to keep this number.
        QTest::newRow("dunvale: any statuses count once, a media tab counts")
            << Brand::dunvale << int(FilterTab::video) << QSet<S>{S::failed, S::paused} << true << int(D::today)
            << int(WatchFilter::unwatched) << 4;
        QTest::newRow("dunvale: the playlist tab does not count") << Brand::dunvale << int(FilterTab::playlist)
                                                                  << QSet<S>{} << false << int(D::allTime)
                                                                  << int(WatchFilter::all) << 0;
    }
    void activeFilterCount()
    {
        QFETCH(Brand, brand);
        QFETCH(int, tab);
        QFETCH(QSet<S>, statuses);
        QFETCH(bool, platform);
        QFETCH(int, range);
        QFETCH(int, watch);
        FilterState filter;
        filter.selectedTab = FilterTab(tab);
        filter.statusFilters = statuses;
        if (platform)
            filter.selectedPlatform = P::youtube;
        filter.dateRange = D(range);
        filter.watchFilter = WatchFilter(watch);
        // Set for all rows, so a search that started to count would raise each expected number by
        // one.
        filter.searchQuery = QStringLiteral("never counts");
        // The namespace is needed because this slot has the same name and would hide the free
        // function. QTEST compares with the "count" column directly, without a QFETCH.
        QTEST(korvel::activeFilterCount(brand, filter), "count");
    }
};

KORVEL_TEST_CLASS(FilterDrawerRowsTest);
#include "tst_filter_drawer_rows.moc"
