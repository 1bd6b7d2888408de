#include "features/settings/presentation/settings_reveal_walk.h"
#include "support/manual_clock.h"
#include "support/quick_scene.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {
// A 200 px view over a page whose named setting starts 600 px down, below
// a spacer that can grow, with the same words outside the page.
const QByteArray revealPage = R"(
import QtQuick
Item {
    width: 300
    height: 200
    Text { text: "Target" }
    Flickable {
        objectName: "flick"
        anchors.fill: parent
        contentHeight: page.height
        Column {
            id: page
            objectName: "page"
            width: 300
            Item { objectName: "spacer"; width: 1; height: 600 }
            Text { objectName: "target"; text: "Target" }
            Item { width: 1; height: 1400 }
        }
    }
}
)";

struct RevealScene {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    SettingsRevealWalk walk{clock};
    std::unique_ptr<QQuickView> view = makeView(revealPage, {}, QSize(300, 200));
    QQuickItem* item(const QString& name) { return findItem(view->contentItem(), name); }
    double contentY() { return item(u"flick"_s)->property("contentY").toDouble(); }
};
} // namespace

class SettingsRevealWalkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Shown a tenth of the view below the top, and again as the page grows.
    void theTargetIsHeldWhileThePageGrows()
    {
        RevealScene s;
        QVERIFY(s.view);
        QVERIFY(s.walk.reveal(s.item(u"page"_s), s.item(u"flick"_s), u"Target"_s));
        QCOMPARE(s.contentY(), 600.0 - 20.0);
        s.item(u"spacer"_s)->setHeight(700);
        QTRY_COMPARE(s.item(u"target"_s)->y(), 700.0);
        s.clock->advance(2999ms);
        s.walk.follow();
        QCOMPARE(s.contentY(), 700.0 - 20.0);
    }

    // What ends the hold: the deadline, a scroll of the person's, the
    // target's removal.
    void theHoldEnds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("after 3 s") << u"deadline"_s;
        QTest::newRow("the person scrolls") << u"scroll"_s;
        QTest::newRow("the target goes") << u"gone"_s;
    }
    void theHoldEnds()
    {
        QFETCH(QString, end);
        RevealScene s;
        QVERIFY(s.walk.reveal(s.item(u"page"_s), s.item(u"flick"_s), u"Target"_s));
        if (end == u"deadline"_s)
            s.clock->advance(3001ms);
        else if (end == u"scroll"_s)
            s.walk.drop();
        else
            delete s.item(u"target"_s);
        s.item(u"spacer"_s)->setHeight(900);
        s.walk.follow();
        QVERIFY(!s.walk.holding());
        QCOMPARE(s.contentY(), 580.0);
    }

    // Only texts inside the page count, and only an exact match.
    void aLabelThePageLacksScrollsNowhere()
    {
        RevealScene s;
        QVERIFY(!s.walk.reveal(s.item(u"page"_s), s.item(u"flick"_s), u"Targ"_s));
        QVERIFY(!s.walk.reveal(s.item(u"spacer"_s), s.item(u"flick"_s), u"Target"_s));
        QCOMPARE(s.contentY(), 0.0);
        QVERIFY(!s.walk.holding());
    }
};

KORVEL_TEST_CLASS(SettingsRevealWalkTest);

#include "tst_settings_reveal_walk.moc"
