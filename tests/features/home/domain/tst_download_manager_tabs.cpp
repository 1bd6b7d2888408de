/*
 * Pins the tab list downloadManagerTabs builds from a brand, a filter, a view, a map of per-tab
 * counts and a list length. The tests edit one FilterState between calls and read the result by
 * position, so a change in tab order fails here as well as a change in number.
 */
#include "features/home/domain/download_manager_tabs.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class DownloadManagerTabsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void historyTabsCountAndMarkCurrent()
    {
        FilterState filter;
        filter.selectedTab = FilterTab::video;
        const auto tabs = downloadManagerTabs(Brand::korvel, filter, DownloadManagerView::history, {{FilterTab::video, 4}}, 9);
        QCOMPARE(tabs.size(), 4);
        QCOMPARE(tabs[0].count, 9); // no entry for all: the list's length
        QCOMPARE(tabs[1].count, 4);
        QVERIFY(tabs[1].current && !tabs[0].current && !tabs[3].current);
        // Index 2 has no entry in the map either, but reads 0; the fallback to the length 9 is
        // seen on the first tab alone.
        QCOMPARE(tabs[2].count, 0);
        filter.selectedTab = FilterTab::playlist;
        const auto playlist = downloadManagerTabs(Brand::korvel, filter, DownloadManagerView::history, {}, 0);
        QVERIFY(playlist[3].current && !playlist[0].current);
    }

    void dunvaleScopes()
    {
        FilterState filter;
        // One status out of a scope matches no tab; only the full set assigned further down makes
        // the third tab current.
        filter.statusFilters = {DownloadStatus::failed};
        auto tabs = downloadManagerTabs(Brand::dunvale, filter, DownloadManagerView::history, {}, 0);
        QCOMPARE(tabs.size(), 3);
        QVERIFY(!tabs[0].current && !tabs[1].current && !tabs[2].current);
        filter.statusFilters = statusesOf(DownloadHistoryQuickScope::needsAttention);
        tabs = downloadManagerTabs(Brand::dunvale, filter, DownloadManagerView::history, {}, 0);
        QVERIFY(tabs[2].current && !tabs[2].showsBadge);
        tabs = downloadManagerTabs(Brand::dunvale, filter, DownloadManagerView::playlist, {}, 0);
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(tabs[0].labelKey, QStringLiteral("downloads.title"));
    }
};

KORVEL_TEST_CLASS(DownloadManagerTabsTest);
#include "tst_download_manager_tabs.moc"
