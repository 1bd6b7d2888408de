#include "search_sheet_fixture.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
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

TikTokAuthorSearchResult creator(const QString& handle, bool verified, bool isPrivate,
                                 std::optional<qint64> followers) {
    TikTokAuthorSearchResult author = *TikTokAuthorSearch::exactAuthorFromInput(u"@"_s + handle);
    author.nickname = u"Creator "_s + handle;
    author.isVerified = verified;
    author.isPrivate = isPrivate;
    author.followerCount = followers;
    author.videoCount = followers ? std::optional<qint64>(*followers / 1000) : std::nullopt;
    return author;
}

bool shown(QQuickView& view, const QString& name) {
    QQuickItem* item = test::findItem(view.contentItem(), name);
    return item && item->isVisible();
}

} // namespace

class SearchSheetViewTest : public QObject {
    Q_OBJECT

    void shoot(QQuickView& view, const QString& name) {
        // The loading rows shimmer: a still window is not waited for past a moment.
        (void)test::waitForStillWindow(&view, 5, 3000);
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
        test::waitTask(sheet.recent->addSearch(u"lofi"_s));
        sheet.tiktokPage.authors = {creator(u"verified.one"_s, true, false, 2500000),
                                    creator(u"private.one"_s, false, true, 999),
                                    creator(u"plain.one"_s, false, false, std::nullopt)};
        const auto view = test::makeView(kSheetScene, {{u"dark"_s, dark},
                                                       {u"sheetModel"_s, QVariant::fromValue<QObject*>(sheet.model.get())}},
                                         QSize(1152, 720));
        QVERIFY(view);
        QVERIFY(QMetaObject::invokeMethod(test::findAnywhere(*view, u"youtube_search_sheet_dialog"_s), "open"));
        QVERIFY(test::openedDialog(*view, u"youtube_search_sheet_dialog"_s));
        QTRY_VERIFY(shown(*view, u"youtube-search-start"_s));
        shoot(*view, u"start-"_s + tag);

        sheet.model->chooseTerm(u"cats"_s);
        QTRY_VERIFY(shown(*view, u"youtube-search-results-list"_s));
        QTRY_VERIFY(shown(*view, u"yt_sheet_https://www.youtube.com/watch?v=vid00000001"_s));
        shoot(*view, u"results-"_s + tag);

        sheet.model->selectPlatform(YouTubeSearchSheetModel::tiktok);
        QTRY_VERIFY(shown(*view, u"tiktok-author-verified.one"_s));
        QVERIFY(shown(*view, u"tiktok-author-private.one"_s));
        QQuickItem* verifiedRow = test::findItem(view->contentItem(), u"tiktok-author-verified.one"_s);
        QVERIFY(test::findItem(verifiedRow, u"creator-verified"_s)->isVisible());
        QVERIFY(!test::findItem(verifiedRow, u"creator-private"_s)->isVisible());
        QQuickItem* privateRow = test::findItem(view->contentItem(), u"tiktok-author-private.one"_s);
        QVERIFY(test::findItem(privateRow, u"creator-private"_s)->isVisible());
        shoot(*view, u"tiktok-"_s + tag);

        sheet.model->selectPlatform(YouTubeSearchSheetModel::instagram);
        QTRY_VERIFY(shown(*view, u"instagram-author-cats"_s));
        shoot(*view, u"instagram-"_s + tag);

        // A name Instagram keeps for itself names no profile.
        sheet.model->chooseTerm(u"explore"_s);
        QTRY_VERIFY(shown(*view, u"instagram-author-search-error"_s));
        shoot(*view, u"instagram-failed-"_s + tag);
    }
};

KORVEL_TEST_CLASS(SearchSheetViewTest);

#include "tst_search_sheet_view.moc"
