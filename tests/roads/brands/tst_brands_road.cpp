#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>

using namespace korvel::test;

// The build every road drives, started as another brand than the one it was
// built as: the window carries that brand's name and the app writes its log
// under that brand's id, as that brand's own build would.
class BrandsRoadTest : public RoadFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_server.start();
    }
    void cleanup() {
        finishRoad();
        stopApp();
    }

    void aTestBuildStartsAsTheBrandItIsAskedFor_data() {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("name");
        QTest::newRow("dunvale") << QStringLiteral("dunvale") << QStringLiteral("Dunvale");
        QTest::newRow("ostrane") << QStringLiteral("ostrane") << QStringLiteral("Ostrane");
    }
    void aTestBuildStartsAsTheBrandItIsAskedFor() {
        QFETCH(QString, brand);
        QFETCH(QString, name);
        m_home->reset();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_TEST_BRAND"), brand);
        ROAD_STEP(startApp({}, environment));
        saveShot(QStringLiteral("brands-") + brand);
        QCOMPARE(m_display->xdotool({QStringLiteral("getwindowname"), QString::number(m_app->window())}).trimmed(),
                 name);
        // The support folder appears once the app wrote its preferences or session.
        const auto logs = [&] { return QDir(QDir(m_home->supportFolder()).filePath(QStringLiteral("logs"))); };
        QVERIFY2(QTest::qWaitFor([&] { return !logs().entryList({brand + QStringLiteral("_*.log")}).isEmpty(); },
                                 roadBound(30000)),
                 qPrintable(QStringLiteral("no log of the brand among: ") + logs().entryList().join(QLatin1Char(' '))));
    }
};

KORVEL_TEST_CLASS(BrandsRoadTest);

#include "tst_brands_road.moc"
