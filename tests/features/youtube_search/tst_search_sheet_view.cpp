/*
 * Loads the search sheet, or one result row of it, into a real Qt Quick window, drives it through
 * its model or with mouse events, and checks which named items become visible. Two QML scenes feed
 * the tests: openSheet() puts the whole sheet over a prepared model, while the row tests load a
 * lone row whose width and action state are plain properties. Both scenes turn the theme's
 * animations off. Items are found by name, and since many names end in a video id or a creator's
 * handle, the ids in the test data must match the names looked up. Along the way shoot() saves
 * window pictures named after the test row.
 */
#include "search_sheet_fixture.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/shot_rows.h"
#include "support/test_registry.h"

#include <QQuickItem>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The sheet over a themed window, light or dark.
const QByteArray kSheetScene = R"(
import QtQuick
import Korvel.Theme
import Korvel.YouTubeSearch
Rectangle {
    id: root
    required property bool dark
    required property QtObject sheetModel
    color: Theme.roles.background
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
    YouTubeSearchSheet { model: root.sheetModel }
}
)";

// One result row on its own at a given width, in the state its download gives it.
const QByteArray kRowScene = R"(
import QtQuick
import Korvel.Theme
import Korvel.YouTubeSearch
Rectangle {
    id: root
    required property bool dark
    required property int rowWidth
    required property string actions
    property var heard: []
    color: Theme.roles.background
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
    SearchSheetResultRow {
        y: 20
        width: root.rowWidth
        index: 0
        key: "yt_sheet_https://www.youtube.com/watch?v=abcdefghijk"
        resultId: "abcdefghijk"
        title: "A cat clip with a title long enough to wrap onto a second line in a narrow row"
        channel: "Local cats"
        meta: "1.2K views · 3 days ago"
        duration: "0:03"
        thumbnail: ""
        isChannel: false
        actions: root.actions
        downloadText: root.actions === "progress" ? "40%" : "Failed"
        downloadProgress: 0.4
        downloadedHint: "1080p  ·  MP4  ·  1.50 MB"
        onDownloadAction: (index, action) => root.heard = root.heard.concat([action])
        // A press on a control is not a pick of the row.
        onPicked: root.heard = root.heard.concat(["picked"])
    }
}
)";

// A completed download has its full 1572864 bytes, which is 1.5 MB. With any other status it has
// two fifths of them: 1572864 * 2 / 5 is 629145 in whole numbers, so a running row stands at about
// 40%. The url is what ties the download to a result, so videoId has to be the id of a result the
// sheet will list.
DownloadEntity sheetDownload(qint64 id, const QString& videoId, DownloadStatus status) {
    DownloadEntity download;
    download.id = id;
    download.url = u"https://www.youtube.com/watch?v="_s + videoId;
    download.status = status;
    download.filename = u"clip.mp4"_s;
    download.qualityLabel = u"1080p"_s;
    download.totalBytes = 1572864;
    download.downloadedBytes = status == DownloadStatus::completed ? download.totalBytes : download.totalBytes * 2 / 5;
    return download;
}

// Starts from the author that an exact "@handle" input gives and fills in the rest. The optional
// is dereferenced unchecked, so the handle must be one that exactAuthorFromInput() accepts.
TikTokAuthorSearchResult creator(const QString& handle, bool verified, bool isPrivate,
                                 std::optional<qint64> followers) {
    TikTokAuthorSearchResult author = *TikTokAuthorSearch::exactAuthorFromInput(u"@"_s + handle);
    author.nickname = u"Creator "_s + handle;
    author.isVerified = verified;
    author.isPrivate = isPrivate;
    author.followerCount = followers;
    // The video count follows from the followers: 2500000 gives 2500 and 999 gives 0 by whole
    // division. Without a follower count there is no video count either, so a creator with a zero
    // and one with nothing known are both covered.
    author.videoCount = followers ? std::optional<qint64>(*followers / 1000) : std::nullopt;
    return author;
}

// The sheet open over a window of its largest size, on its start view with
// one recent search; TikTok finds a verified, a private and a plain
// creator. None when it did not open.
std::unique_ptr<QQuickView> openSheet(test::Sheet& sheet, bool dark) {
    // The recent search and the creators are in place before the view exists, so the start view
    // has its recent search from the first frame and a later switch to TikTok finds its authors.
    test::waitTask(sheet.recent->addSearch(u"lofi"_s));
    sheet.tiktokPage.authors = {creator(u"verified.one"_s, true, false, 2500000),
                                creator(u"private.one"_s, false, true, 999),
                                creator(u"plain.one"_s, false, false, std::nullopt)};
    // The scene gets a bare pointer to the model, which the sheet fixture holds. The fixture must
    // therefore outlive the returned view; the tests declare it first, so that the view is
    // destroyed before it.
    auto view = test::makeView(kSheetScene, {{u"dark"_s, dark},
                                             {u"sheetModel"_s, QVariant::fromValue<QObject*>(sheet.model.get())}},
                               QSize(1152, 720));
    // The order of the conditions matters: a view must exist before its dialog is looked up, and
    // open() must have been invoked before the dialog can be waited for. The start view is waited
    // for last, so callers can shoot it straight away.
    if (!view || !QMetaObject::invokeMethod(test::findAnywhere(*view, u"youtube_search_sheet_dialog"_s), "open") ||
        !test::openedDialog(*view, u"youtube_search_sheet_dialog"_s) ||
        !QTest::qWaitFor([&view] { return test::isShown(*view, u"youtube-search-start"_s); }))
        return nullptr;
    return view;
}

} // namespace

// Slots with a _data twin run once per row of that twin, and the row's tag goes into the picture
// names so that light and dark runs don't overwrite each other.
class SearchSheetViewTest : public QObject {
    Q_OBJECT

    void shoot(QQuickView& view, const QString& name) {
        // The loading rows shimmer: a still window is not waited for past a moment.
        (void)test::waitForStillWindow(&view, 5, 3000);
        // QVERIFY returns from the function it stands in, here shoot() alone. A picture that can't
        // be saved marks the test as failed, yet the calling test carries on with its next steps.
        QVERIFY(test::saveWindowShot(view, test::screenshotFolder() + u"/search-sheet-"_s + name + u".png"_s));
    }

private Q_SLOTS:
    void tabsShowTheirStates_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tabsShowTheirStates() {
        QFETCH(bool, dark);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        test::Sheet sheet(QString{});
        const auto view = openSheet(sheet, dark);
        QVERIFY(view);
        shoot(*view, u"start-"_s + tag);

        // The downloads are set before the search, so the rows find their state when they appear:
        // the first video is completed and gets play and the downloaded mark, the second is
        // running and gets progress.
        sheet.model->resultList().setDownloads({sheetDownload(1, u"vid00000001"_s, DownloadStatus::completed),
                                                sheetDownload(2, u"vid00000002"_s, DownloadStatus::downloading)});
        sheet.model->chooseTerm(u"cats"_s);
        QTRY_VERIFY(test::isShown(*view, u"youtube-search-results-list"_s));
        QTRY_VERIFY(test::isShown(*view, u"youtube-result-play-vid00000001"_s));
        // No wait is needed from here for the two states: the list and the first row's play button
        // have been waited for, and the downloaded mark and the progress belong to the same set of
        // results.
        QVERIFY(test::isShown(*view, u"youtube-result-downloaded-vid00000001"_s));
        QVERIFY(test::isShown(*view, u"youtube-result-progress-vid00000002"_s));
        QTRY_VERIFY(test::isShown(*view, u"yt_sheet_https://www.youtube.com/watch?v=vid00000001"_s));
        shoot(*view, u"results-"_s + tag);

        // The term isn't chosen again. Switching the platform alone has to bring up the creators
        // that openSheet() prepared.
        sheet.model->selectPlatform(YouTubeSearchSheetModel::tiktok);
        QTRY_VERIFY(test::isShown(*view, u"tiktok-author-verified.one"_s));
        QVERIFY(test::isShown(*view, u"tiktok-author-private.one"_s));
        // The badges have the same names in every creator's row, so they are looked up inside one
        // row; a search from the window's root could find another creator's badge. A badge that
        // doesn't apply still exists in the row, hidden, which is why visibility is compared and
        // not presence.
        QQuickItem* verifiedRow = test::findItem(view->contentItem(), u"tiktok-author-verified.one"_s);
        QVERIFY(test::findItem(verifiedRow, u"creator-verified"_s)->isVisible());
        QVERIFY(!test::findItem(verifiedRow, u"creator-private"_s)->isVisible());
        QQuickItem* privateRow = test::findItem(view->contentItem(), u"tiktok-author-private.one"_s);
        QVERIFY(test::findItem(privateRow, u"creator-private"_s)->isVisible());
        shoot(*view, u"tiktok-"_s + tag);

        // The term "cats" from the YouTube tab is still in force, so the Instagram tab offers the
        // profile of that name without a new search.
        sheet.model->selectPlatform(YouTubeSearchSheetModel::instagram);
        QTRY_VERIFY(test::isShown(*view, u"instagram-author-cats"_s));
        shoot(*view, u"instagram-"_s + tag);

        // A name Instagram keeps for itself names no profile.
        sheet.model->chooseTerm(u"explore"_s);
        QTRY_VERIFY(test::isShown(*view, u"instagram-author-search-error"_s));
        shoot(*view, u"instagram-failed-"_s + tag);
    }

    void shotsInALanguage_data() { test::addShotLanguageRows(); }
    // The sheet's results and its TikTok tab in English and mirrored in
    // Arabic; run again with QT_SCALE_FACTOR=1.5 for the scaled set. In
    // Arabic the thumbnails sit at the right, the action area at the left.
    void shotsInALanguage() {
        QFETCH(QString, language);
        // Made before the sheet and the view and kept to the end of the test, so the texts are
        // built and shot while the language is in place.
        const test::EnglishTranslations translations(language);
        test::Sheet sheet(QString{});
        const auto view = openSheet(sheet, false);
        QVERIFY(view);
        const QString suffix = test::shotSuffix(*view);
        shoot(*view, u"start-"_s + suffix);

        sheet.model->resultList().setDownloads({sheetDownload(1, u"vid00000001"_s, DownloadStatus::completed),
                                                sheetDownload(2, u"vid00000002"_s, DownloadStatus::downloading)});
        sheet.model->chooseTerm(u"cats"_s);
        QTRY_VERIFY(test::isShown(*view, u"youtube-result-play-vid00000001"_s));
        QQuickItem* row = test::findItem(view->contentItem(), u"yt_sheet_https://www.youtube.com/watch?v=vid00000001"_s);
        QVERIFY(row);
        QQuickItem* more = test::findItem(row, u"youtube-result-more-vid00000001"_s);
        // Both positions are taken in scene coordinates, since the button's own x is relative to
        // its parent and can't be compared with the row's middle.
        const qreal rowMiddle = row->mapToScene(QPointF(row->width() / 2, 0)).x();
        const bool mirrored = language == u"ar"_s;
        // Compares two truth values, so one line covers both directions. In a row 800 wide at the
        // scene's left edge the middle is 400: a button at 740 gives false, right for English, and
        // one at 20 gives true, right for Arabic.
        QCOMPARE(more->mapToScene(QPointF()).x() < rowMiddle, mirrored);
        shoot(*view, u"results-"_s + suffix);

        sheet.model->selectPlatform(YouTubeSearchSheetModel::tiktok);
        QTRY_VERIFY(test::isShown(*view, u"tiktok-author-verified.one"_s));
        shoot(*view, u"tiktok-"_s + suffix);
    }

    // The action area by the download's state and the row's width: labelled
    // buttons from 680 px, icons below.
    void rowControls_data() {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        const QString id = u"abcdefghijk"_s;
        // Turns a kind into the item's full name: "retry-compact" becomes
        // "youtube-result-retry-compact-abcdefghijk". The id has to equal the resultId written in
        // the row scene.
        const auto names = [&id](const QStringList& kinds) {
            QStringList out;
            for (const QString& kind : kinds)
                out.append(u"youtube-result-"_s + kind + u'-' + id);
            return out;
        };
        const QStringList all{u"preparing"_s, u"progress"_s, u"retry"_s, u"retry-compact"_s,
                              u"play"_s,      u"more"_s,     u"downloaded"_s};
        // Gives the names of the kinds not listed, so the visible and hidden columns together
        // cover all seven controls. A new control has to be added to the list above, or no row
        // will notice it showing at the wrong time.
        const auto except = [&](const QStringList& shownKinds) {
            QStringList rest = all;
            for (const QString& kind : shownKinds)
                rest.removeAll(kind);
            return names(rest);
        };
        QTest::newRow("preparing") << u"preparing"_s << 800 << names({u"preparing"_s}) << except({u"preparing"_s});
        QTest::newRow("running at 519") << u"progress"_s << 519 << names({u"progress"_s}) << except({u"progress"_s});
        // This row and the next stand on both sides of the width limit: at 679 the compact retry
        // shows and the labelled one is hidden, and at 680 they change places.
        QTest::newRow("failed at 679") << u"retry"_s << 679 << names({u"retry-compact"_s})
                                       << except({u"retry-compact"_s});
        QTest::newRow("failed at 680") << u"retry"_s << 680 << names({u"retry"_s}) << except({u"retry"_s});
        QTest::newRow("completed at 520") << u"completed"_s << 520
                                          << names({u"play"_s, u"more"_s, u"downloaded"_s})
                                          << except({u"play"_s, u"more"_s, u"downloaded"_s});
        QTest::newRow("nothing") << QString() << 800 << QStringList() << names(all);
    }
    void rowControls() {
        QFETCH(QString, actions);
        QFETCH(int, width);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        const auto view = test::makeView(kRowScene, {{u"dark"_s, false}, {u"rowWidth"_s, width}, {u"actions"_s, actions}},
                                         QSize(width, 180));
        QVERIFY(view);
        // The visible names come first and are waited for, so the row has settled by the time the
        // hidden ones are checked once, without a wait. In the other order a control that appears
        // late could pass as hidden.
        for (const QString& name : visible)
            QTRY_VERIFY2(test::isShown(*view, name), qPrintable(name));
        for (const QString& name : hidden)
            QVERIFY2(!test::isShown(*view, name), qPrintable(name));
        // Spaces in the tag become hyphens for the file name: "failed at 679" is saved under
        // "row-failed-at-679".
        if (actions == u"completed"_s || actions == u"retry"_s)
            shoot(*view, u"row-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // Play runs at once and shows its tip while hovered; the menu opens below
    // its button, hides the button's tip, and each entry runs its action.
    void completedRowMenu_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void completedRowMenu() {
        QFETCH(bool, dark);
        // The window is 360 high, twice that of the other row test, which leaves space under the
        // row for the menu to open downwards.
        const auto view = test::makeView(
            kRowScene, {{u"dark"_s, dark}, {u"rowWidth"_s, 760}, {u"actions"_s, u"completed"_s}}, QSize(760, 360));
        QVERIFY(view);
        QQuickItem* play = test::waitForItem(*view, u"youtube-result-play-abcdefghijk"_s);
        QVERIFY(play);
        // The tip must not exist until the button is first hovered, so a list of many rows doesn't
        // carry tips that nobody has asked for.
        QVERIFY(!test::findAnywhere(*view, u"youtube-result-play-abcdefghijk-tip"_s));
        // Hover is off by default on a platform without a pointer.
        play->setProperty("hoverEnabled", true);
        QTest::mouseMove(view.get(), play->mapToScene(play->boundingRect().center()).toPoint());
        // Declared outside the macro because QTRY_VERIFY evaluates its condition repeatedly; the
        // assignment inside keeps the item found by the last try for the checks after it. The menu
        // entry further down is fetched in the same way.
        QObject* playTip = nullptr;
        // The tip shows after the hover delay; a sanitized build on a busy
        // machine can take seconds to get there.
        QTRY_VERIFY_WITH_TIMEOUT((playTip = test::findAnywhere(*view, u"youtube-result-play-abcdefghijk-tip"_s)) &&
                                     playTip->property("opened").toBool(),
                                 20000);
        QCOMPARE(playTip->property("text"), play->property("text"));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, play->mapToScene(play->boundingRect().center()).toPoint());
        QQuickItem* more = test::findItem(view->contentItem(), u"youtube-result-more-abcdefghijk"_s);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, more->mapToScene(more->boundingRect().center()).toPoint());
        QQuickItem* copy = nullptr;
        QTRY_VERIFY((copy = qobject_cast<QQuickItem*>(test::findAnywhere(*view, u"youtube-result-menu-copy"_s))) &&
                    copy->isVisible());
        QTRY_VERIFY(!playTip->property("visible").toBool());
        // The menu button's tip may never have been created, as the pointer went straight to a
        // click. Both no tip and a hidden one are right.
        const QObject* moreTip = test::findAnywhere(*view, u"youtube-result-more-abcdefghijk-tip"_s);
        QVERIFY(!moreTip || !moreTip->property("visible").toBool());
        // Compares the top edge of the copy entry with the bottom edge of the button, both in
        // scene coordinates; equal is allowed, so the menu may touch the button but not cover it.
        QVERIFY(copy->mapToScene({0, 0}).y() >= more->mapToScene({0, more->height()}).y());
        shoot(*view, u"row-menu-"_s + QString::fromLatin1(QTest::currentDataTag()));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, copy->mapToScene(copy->boundingRect().center()).toPoint());
        // The whole list is compared, so it also proves that neither press reached the row as a
        // pick: that would have added "picked". Opening the menu adds no entry of its own.
        QTRY_COMPARE(view->rootObject()->property("heard").toStringList(), (QStringList{u"play"_s, u"copy"_s}));
        QTRY_VERIFY(!copy->isVisible());
    }
};

KORVEL_TEST_CLASS(SearchSheetViewTest);

#include "tst_search_sheet_view.moc"
