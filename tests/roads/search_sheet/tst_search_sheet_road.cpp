#include "catalog_ytdlp.h"
#include "road_fixture.h"
#include "support/test_registry.h"
#include "support/throttled_route.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>

using namespace korvel::test;

namespace {

// A yt-dlp that lists the local server's clips for "ytsearchN:cats" and
// hands every other run to the real one, so a search never leaves the machine.
QByteArray searchingYtdlp(const QString& base) {
    return QStringLiteral(R"(#!/usr/bin/python3
import json, os, sys
query = next((a for a in sys.argv[1:] if a.startswith("ytsearch")), None)
if query is None:
    os.execv("/usr/bin/yt-dlp", ["/usr/bin/yt-dlp"] + sys.argv[1:])
term = query.split(":", 1)[1].strip()
entries = [{"id": "catclip000%d" % i, "title": "Cat clip %d" % i, "url": "%1/cats/clip-%d.mp4" % i,
            "duration": 3, "view_count": 1200 * i, "channel": "Local cats", "ie_key": "Generic"}
           for i in range(1, 6)] if term == "cats" else []
if term == "slow cats":
    entries = [{"id": "slowcat0001", "title": "Slow cat clip", "url": "%1/slow-cats/clip.mp4",
                "duration": 30, "view_count": 1200, "channel": "Local cats", "ie_key": "Generic"}]
print(json.dumps({"_type": "playlist", "entries": entries}))
)").arg(base).toUtf8();
}

} // namespace

// A person types a search text on home, picks a video in the sheet, and
// finds it downloaded; the search stays among the recent ones after a kill.
class SearchSheetRoadTest : public RoadFixture {
    Q_OBJECT

    // The sheet over the main window at the size it opens with (1152x720):
    // 800x656, centred; the first result row sits under the field.
    static constexpr QRect sheetArea{QPoint(176, 32), QSize(800, 656)};
    static constexpr QPoint firstRow{520, 264};
    // A finished row's menu button, at the row's trailing end, and the menu's
    // "Copy link", the second entry of the menu that opens below it.
    static constexpr QPoint firstRowMenu{940, 264};
    static constexpr QPoint copyLinkEntry{860, 351};
    // The trailing end of the first row, where its download shows.
    static constexpr QRect firstRowEnd{QPoint(896, 244), QSize(60, 40)};

    double m_clipSeconds = 0;
    // The slow clip trickles in over about forty seconds (longer for a
    // slower build), time enough to open the sheet again.
    std::shared_ptr<Throttle> m_slow;

    // Where the first row's thumbnail ends, with its duration badge, and
    // the start of its texts, where a finished download's check shows;
    // each as tall as a row may grow.
    static constexpr QRect firstBadgeArea{QPoint(290, 215), QSize(66, 120)};
    static constexpr QRect firstCheckArea{QPoint(364, 215), QSize(26, 130)};

    QImage sheetPicture() const { return windowPicture().copy(sheetArea); }

    // The first row is a result: its thumbnail carries the duration badge,
    // a near-black box with light figures in it. The rows that stand in
    // while the search runs have none, and a stalled shimmer over them
    // holds as still as a finished list.
    bool firstResultShown() const {
        const QImage picture = windowPicture().copy(firstBadgeArea).convertToFormat(QImage::Format_RGB32);
        if (picture.isNull())
            return false;
        int dark = 0;
        int figures = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            int first = -1;
            int last = -1;
            for (int x = 0; x < picture.width(); ++x)
                if (qRed(row[x]) < 50 && qGreen(row[x]) < 50 && qBlue(row[x]) < 50) {
                    ++dark;
                    last = x;
                    if (first < 0)
                        first = x;
                }
            for (int x = first + 1; first >= 0 && x < last; ++x)
                if (qRed(row[x]) > 180 && qGreen(row[x]) > 180 && qBlue(row[x]) > 180)
                    ++figures;
        }
        return dark >= 300 && figures >= 20;
    }
    // The first row tells its download is done: the green check before its
    // details, and its controls (play and the menu) at its trailing end,
    // which the row builds between frames after the check.
    bool firstRowFinished() const {
        const QImage picture = windowPicture();
        if (picture.isNull())
            return false;
        const QImage check = picture.copy(firstCheckArea).convertToFormat(QImage::Format_RGB32);
        int green = 0;
        for (int y = 0; y < check.height(); ++y)
            for (int x = 0; x < check.width(); ++x) {
                const QRgb at = check.pixel(x, y);
                green += qGreen(at) > qRed(at) + 50 && qGreen(at) > qBlue(at) + 20;
            }
        return green >= 30 && !isPlain(picture.copy(firstRowEnd));
    }

    // Opens the first row's menu and copies its link, which must be `url`;
    // the sheet stays open.
    void copyFirstRowLink(const QString& url) {
        ROAD_STEP(copyToClipboard(QStringLiteral("nothing copied yet")));
        QVERIFY2(QTest::qWaitFor([&] { return firstRowFinished(); }, roadBound(30000)),
                 "the first row never showed its finished download");
        QVERIFY2(QTest::qWaitFor([&] { return pictureSettled([this] { return sheetPicture(); }); }, roadBound(30000)),
                 "the sheet never settled on the finished row");
        const QImage closed = sheetPicture();
        m_display->click(m_app->at(firstRowMenu.x(), firstRowMenu.y()));
        QVERIFY2(QTest::qWaitFor([&] { return sheetPicture() != closed && pictureSettled([this] { return sheetPicture(); }); },
                                 roadBound(10000)),
                 "the first row's menu never opened");
        saveShot(QStringLiteral("search-sheet-row-menu"));
        m_display->click(m_app->at(copyLinkEntry.x(), copyLinkEntry.y()));
        QTRY_COMPARE_WITH_TIMEOUT(readClipboard(), url, roadBound(10000));
        QVERIFY2(modalShowing(), "copying the link closed the sheet");
    }

    QStringList storedRecentSearches() const {
        QFile preferences(QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json")));
        if (!preferences.open(QIODevice::ReadOnly))
            return {};
        const QJsonValue terms = QJsonDocument::fromJson(preferences.readAll())
                                     .object()
                                     .value(QStringLiteral("values"))
                                     .toObject()
                                     .value(QStringLiteral("youtube_recent_searches"));
        QStringList list;
        for (const QJsonValue& term : terms.toArray())
            list.append(term.toString());
        if (terms.isString())
            list = QJsonDocument::fromJson(terms.toString().toUtf8()).toVariant().toStringList();
        return list;
    }

    // Pastes the search text, presses Enter and waits for the sheet's results.
    void openSheetOn(const QString& text) {
        ROAD_STEP(pasteIntoUrlField(text));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(20000)), "Enter opened no sheet");
        // The results are in once the first row is a result, and the sheet
        // has settled on them once its fades are over.
        QVERIFY2(QTest::qWaitFor([&] { return firstResultShown(); }, roadBound(60000)),
                 "the sheet listed no result");
        QVERIFY2(QTest::qWaitFor([&] { return pictureSettled([this] { return sheetPicture(); }); },
                                 roadBound(60000)),
                 "the sheet never settled on its results");
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clipSeconds = serveMadeClip("/cats/clip-[0-9]+.mp4", 3);
        if (QTest::currentTestFailed())
            return;
        const QByteArray slowClip = makeClip(m_work.filePath(QStringLiteral("slow.mp4")), 30);
        QVERIFY2(!slowClip.isEmpty(), "ffmpeg could not make the slow clip");
        m_slow = serveThrottled(m_server, "/slow-cats/clip.mp4", std::make_shared<const std::string>(slowClip.toStdString()),
                                "video/mp4", size_t(slowClip.size() / 40 * 1000 / roadBound(1000)));
        m_server.start();
        QVERIFY2(replaceCatalogYtdlp(m_catalog, searchingYtdlp(m_server.baseUrl())), "the catalog took no yt-dlp");
    }

    void cleanup() { finishRoad(); }

    void searchPickAndDownload() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(openSheetOn(QStringLiteral(" cats ")));
        saveShot(QStringLiteral("search-sheet-results"));
        QVERIFY(rows().isEmpty());

        const QString url = m_server.baseUrl() + QStringLiteral("/cats/clip-1.mp4");
        m_display->click(m_app->at(firstRow.x(), firstRow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(15000)), "the pick left the sheet open");
        QVERIFY2(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)),
                 qPrintable(describe(rows())));
        saveShot(QStringLiteral("search-sheet-downloaded"));
        const QString file = completedFile(url, m_clipSeconds);
        QVERIFY2(!file.isEmpty(), qPrintable(describe(rows())));
        QVERIFY(durationOf(file) > 0);

        // Searched again, the row shows its finished download; its menu
        // copies the download's link.
        ROAD_STEP(openSheetOn(QStringLiteral("cats")));
        saveShot(QStringLiteral("search-sheet-reopened"));
        ROAD_STEP(copyFirstRowLink(url));
        m_display->key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(15000)), "Escape left the sheet open");

        // The search was kept at once: a kill right after loses nothing.
        QVERIFY2(storedRecentSearches().value(0) == QStringLiteral("cats"),
                 qPrintable(storedRecentSearches().join(u',')));
        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        QCOMPARE(storedRecentSearches().value(0), QStringLiteral("cats"));
    }

    // A person picks a video whose download takes a while and searches
    // again: its row shows the running download, and once it is done, in
    // the sheet that stayed open, its menu.
    void aRunningDownloadShowsOnItsRow() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(openSheetOn(QStringLiteral("slow cats")));
        QVERIFY2(isPlain(windowPicture().copy(firstRowEnd)), "a video never downloaded shows a download");

        const QString url = m_server.baseUrl() + QStringLiteral("/slow-cats/clip.mp4");
        m_display->click(m_app->at(firstRow.x(), firstRow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(15000)), "the pick left the sheet open");
        QVERIFY2(waitForStatus(url, {QStringLiteral("downloading")}, roadBound(60000)), qPrintable(describe(rows())));

        ROAD_STEP(openSheetOn(QStringLiteral("slow cats")));
        // The row builds its download's chip between frames, after the row.
        QVERIFY2(QTest::qWaitFor([&] { return !isPlain(windowPicture().copy(firstRowEnd)); }, roadBound(15000)),
                 "the running download shows nothing on its row");
        saveShot(QStringLiteral("search-sheet-row-running"));

        m_slow->setRate(0);
        QVERIFY2(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        QVERIFY2(QTest::qWaitFor([&] { return firstRowFinished(); }, roadBound(30000)),
                 "the sheet never showed the finished row");
        saveShot(QStringLiteral("search-sheet-row-finished"));
        ROAD_STEP(copyFirstRowLink(url));
        m_display->key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(15000)), "Escape left the sheet open");
    }
};

KORVEL_TEST_CLASS(SearchSheetRoadTest);

#include "tst_search_sheet_road.moc"
