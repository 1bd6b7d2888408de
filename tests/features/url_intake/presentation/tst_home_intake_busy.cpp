#include "features/download_list/domain/download_list_helpers.h"
#include "features/url_intake/presentation/intake_busy_state.h"
#include "home_road_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every state the busy state told of, in order.
struct BusyWatch {
    explicit BusyWatch(FakeRoad& road)
        : busy(road.controller, road.downloads) {
        QObject::connect(&busy, &IntakeBusy::changed, &busy, [this] {
            seen.append({busy.busy(), busy.busyLabel()});
        });
    }
    IntakeBusyState busy;
    QList<QPair<bool, QString>> seen;
};

} // namespace

class IntakeBusyStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A header start is busy from its beginning to its end, and each word
    // carries a change: no two in a row are the same.
    void aHeaderStartIsBusyUntilItEnds() {
        FakeRoad road;
        const QString url = u"https://vimeo.com/1"_s;
        road.media.insert(url, media(url, {quality(u"720p"_s)}));
        BusyWatch watch(road);
        QVERIFY(!watch.busy.busy());
        road.startFromHeader(url);
        QCOMPARE(road.starts.size(), 1);
        QVERIFY(watch.seen.size() >= 2);
        QVERIFY(watch.seen.first().first);
        QCOMPARE(watch.seen.last(), qMakePair(false, QString()));
        for (qsizetype i = 1; i < watch.seen.size(); ++i)
            QVERIFY(watch.seen.at(i) != watch.seen.at(i - 1));
    }

    // Rows arriving and changing status move the downloads' state on and
    // leave an idle intake idle and unheard.
    void rowsChangeNothing() {
        FakeRoad road;
        BusyWatch watch(road);
        QSignalSpy downloads(road.downloads.get(), &StateNotifierBase::stateChanged);
        const DownloadEntity row =
            road.addRow(u"https://vimeo.com/2"_s, u"two.mp4"_s, DownloadStatus::downloading);
        QTRY_COMPARE(road.downloads->state().downloads.size(), 1);
        road.fixture.store->setStatus(row.id, DownloadStatus::paused);
        QTRY_VERIFY(road.downloads->state().downloads.first().status == DownloadStatus::paused);
        QVERIFY(downloads.size() >= 2);
        QVERIFY(watch.seen.isEmpty());
        QVERIFY(!watch.busy.busy());
    }

    // An active playlist session is busy under its own label until it ends.
    void aPlaylistSessionIsBusyWithItsLabel() {
        FakeRoad road;
        BusyWatch watch(road);
        QVERIFY(road.downloads->startPlaylistSession(u"s1"_s, 3, u"g1"_s, u"A list"_s));
        const QString label =
            DownloadListHelpers::playlistSessionBusyLabel(*road.downloads->state().activePlaylist);
        QVERIFY(!label.isEmpty());
        road.downloads->endPlaylistSession(u"s1"_s);
        const QList<QPair<bool, QString>> expected{{true, label}, {false, QString()}};
        QCOMPARE(watch.seen, expected);
    }
};

KORVEL_TEST_CLASS(IntakeBusyStateTest);
#include "tst_home_intake_busy.moc"
