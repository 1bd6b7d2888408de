/*
 * Loads the loading skeleton into real QML views and checks its geometry in two forms: as the
 * inline footer of a scrolling ListView, and alone in a view of fixed size. The inline test runs
 * once per row count and compares heights; the other drags the mouse over the skeleton, expects it
 * to stay put and then saves a picture.
 */
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QQuickItem>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The skeleton at the top of a scrolling list, as a results view shows it
// below its last page; or alone, filling the view.
QByteArray scene(bool inline_, int count) {
    return QByteArrayLiteral(R"(
import QtQuick
import Korvel.YouTubeSearch
ListView {
    id: results
    objectName: "results"
    model: 2
    delegate: Rectangle { width: ListView.view.width; height: 50 }
    footer: YouTubeSearchSkeleton { objectName: "skeleton"; width: results.width; inline: %1; itemCount: %2 }
}
)")
        .replace("%1", inline_ ? "true" : "false")
        .replace("%2", QByteArray::number(count));
}

} // namespace

class YouTubeSearchSkeletonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inlineRowsAddTheirHeight_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("a further page") << 3;
        QTest::newRow("a first load") << 8;
    }
    void inlineRowsAddTheirHeight() {
        QFETCH(int, count);
        const auto view = test::makeView(scene(true, count));
        QVERIFY(view);
        auto* list = view->rootObject()->findChild<QQuickItem*>(u"results"_s);
        // findChild looks at descendants only, never at the object itself, so when the list is the
        // root it gives null and the root's own name decides.
        QVERIFY(list || view->rootObject()->objectName() == u"results"_s);
        QQuickItem* skeleton = test::findItem(view->rootObject(), u"skeleton"_s);
        QVERIFY(skeleton);

        QTRY_COMPARE(skeleton->height(), 110.0 * count);
        // Two delegates of 50 plus 110 per skeleton row: a count of 3 gives 100 + 330 = 430, and a
        // count of 0 leaves just the 100.
        QCOMPARE(view->rootObject()->property("contentHeight").toReal(), 2 * 50.0 + 110.0 * count);
    }

    void theListFormNeverScrolls() {
        const QByteArray qml = R"(
import QtQuick
import Korvel.YouTubeSearch
YouTubeSearchSkeleton { objectName: "skeleton"; itemCount: 8 }
)";
        const auto view = test::makeView(qml, {}, QSize(800, 300));
        QVERIFY(view);
        auto* list = test::findItem(view->rootObject(), u"skeletonList"_s);
        QVERIFY(list);

        QCOMPARE(list->property("interactive").toBool(), false);
        QCOMPARE(list->height(), 300.0);
        QCOMPARE(list->property("count").toInt(), 8);
        QTest::mouseMove(view.get(), QPoint(400, 250));
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(400, 250));
        // Small upward steps, from 240 down to 40, look like a real drag to a Flickable, so a
        // contentY of 0 afterwards shows that the list refused it.
        for (int y = 240; y > 20; y -= 20)
            QTest::mouseMove(view.get(), QPoint(400, y));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(400, 20));
        QCOMPARE(list->property("contentY").toReal(), 0.0);
        view->grabWindow().save(test::screenshotFolder() + u"/youtube-search-skeleton.png"_s);
    }
};

KORVEL_TEST_CLASS(YouTubeSearchSkeletonTest);
#include "tst_youtube_search_skeleton.moc"
