#include "road_fixture.h"
#include "support/test_registry.h"

#include <httplib.h>

using namespace korvel::test;

// A person pastes a link whose page the site no longer has and presses
// Enter: the analysis fails, the failure is written as a row, and the
// download button offers to open the link in the browser instead. Typing
// the link into another one ends the offer, and coming back to the first
// does not bring it back.
class FailedLinkRoadTest : public RoadFixture {
    Q_OBJECT

    // The header's download button, right of the URL field, in the main
    // window at the size it opens with (1152x720).
    static constexpr QRect downloadButton{QPoint(700, 112), QSize(220, 56)};

    QImage buttonPicture() const { return windowPicture().copy(downloadButton); }
    bool settle() {
        return QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000));
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_server.server().Get("/gone/.*", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html><body><h1>Not here any more</h1></body></html>", "text/html");
        });
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aGoneLinkOffersTheBrowserUntilTheFieldHoldsAnother() {
        const QString url = m_server.baseUrl() + QStringLiteral("/gone/page");
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(pasteIntoUrlField(url));
        QVERIFY(settle());
        const QImage toDownload = buttonPicture();
        saveShot(QStringLiteral("failed-link-pasted"));

        m_display->key(QStringLiteral("Return"));
        QVERIFY(waitForStatus(url, {QStringLiteral("failed")}, roadBound(90000)));
        QVERIFY2(QTest::qWaitFor([&] { return buttonPicture() != toDownload && screenSettled(); },
                                 roadBound(30000)),
                 "the download button did not change after the failed analysis");
        const QImage toBrowser = buttonPicture();
        saveShot(QStringLiteral("failed-link-offers-browser"));

        // One more letter makes it another link: the button downloads again.
        m_display->key(QStringLiteral("End"));
        m_display->type(QStringLiteral("x"));
        QVERIFY2(QTest::qWaitFor([&] { return buttonPicture() != toBrowser && screenSettled(); },
                                 roadBound(15000)),
                 "the button still offers the browser for another link");
        saveShot(QStringLiteral("failed-link-edited"));
        QVERIFY2(buttonPicture() == toDownload, "the button shows neither the browser nor the download");
        m_display->key(QStringLiteral("BackSpace"));
        QVERIFY(settle());
        saveShot(QStringLiteral("failed-link-back"));
        QVERIFY2(buttonPicture() == toDownload, "coming back to the failed link brought the offer back");
    }
};

KORVEL_TEST_CLASS(FailedLinkRoadTest);

#include "tst_failed_link_road.moc"
