#include "road_fixture.h"
#include "support/fake_support_desk.h"
#include "support/test_registry.h"

#include <QJsonObject>

using namespace korvel::test;

// A person opens Support, goes on to the assistant, asks how to make their
// downloads faster, reads and copies the answer, finds the chat again in
// their history, and hands it to the support team as a ticket.
class AssistantRoadTest : public RoadFixture {
    Q_OBJECT

    static constexpr QPoint supportOnRail{100, 282};
    static constexpr QPoint restingPlace{120, 480};
    static constexpr QPoint helpTab{410, 124};
    static constexpr QPoint assistantOnContactCard{648, 660};

    std::unique_ptr<FakeSupportDesk> m_desk;

    bool settle() { return QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)); }

    // Support's help ends with the contact card.
    void scrollToContactCard()
    {
        const QPoint overHelp = m_app->at(700, 400);
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(overHelp.x()), QString::number(overHelp.y())});
        m_display->xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("40"), QStringLiteral("--delay"),
                            QStringLiteral("20"), QStringLiteral("5")});
        QVERIFY(settle());
    }

private Q_SLOTS:
    void initTestCase()
    {
        ROAD_STEP(prepareSuite());
        m_desk = std::make_unique<FakeSupportDesk>(m_work.path());
    }
    void cleanup() { finishRoad(); }

    void askAndEscalate()
    {
        ROAD_STEP(useSeasonedHome());
        QProcessEnvironment environment = m_desk->environment();
        // East of UTC, so an evening's date is not UTC's.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
        ROAD_STEP(startApp({}, environment));
        QVERIFY(clickAndSettle(supportOnRail));
        saveShot(QStringLiteral("assistant-support"));
        scrollToContactCard();
        saveShot(QStringLiteral("assistant-support-bottom"));
        QVERIFY2(clickAndSettle(assistantOnContactCard), "the assistant did not open");
        saveShot(QStringLiteral("assistant-welcome"));
    }
};

KORVEL_TEST_CLASS(AssistantRoadTest);
#include "tst_assistant_road.moc"
