#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace korvel::test;

// A person opens the sorting rules from the Downloads page of the
// settings, adds a rule with a folder and a name template, then downloads
// a clip: the finished file is in that folder under the new name.
class SortingRulesRoadTest : public RoadFixture {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720): the
    // settings sidebar's Downloads entry, the page's sorting rules link (its
    // last row) and the empty rules screen's add button.
    static constexpr QPoint downloadsEntry{360, 216};
    static constexpr QPoint sortingRulesLink{800, 572};
    static constexpr QPoint emptyAddButton{695, 476};

    double m_clipSeconds = 0;

    QString preferencesText() const {
        QFile file(QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Clicks `at` and waits for the window to change and settle.
    bool clickAndSettle(QPoint at) {
        const QImage before = windowPicture();
        m_display->click(m_app->at(at.x(), at.y()));
        return QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000));
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clipSeconds = serveMadeClip("/sorting/.*", 3);
        QVERIFY(m_clipSeconds > 0);
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aRuleMovesAndRenamesTheFinishedDownload() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        const QImage home = windowPicture();
        m_display->key(QStringLiteral("ctrl+comma"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != home && screenSettled(); }, roadBound(15000)),
                 "Ctrl+comma opened nothing");
        QVERIFY2(clickAndSettle(downloadsEntry), "the Downloads entry showed no other page");
        saveShot(QStringLiteral("sorting-settings-link"));
        QVERIFY2(clickAndSettle(sortingRulesLink), "the sorting rules link opened nothing");
        saveShot(QStringLiteral("sorting-rules-empty"));

        QVERIFY2(clickAndSettle(emptyAddButton), "the add button opened no dialog");
        const QString folder = QDir(m_home->root()).filePath(QStringLiteral("Sorted clips"));
        m_display->type(QStringLiteral("Local clips"));
        for (int field = 0; field < 4; ++field)
            m_display->key(QStringLiteral("Tab"));
        m_display->type(folder);
        m_display->key(QStringLiteral("Tab"));
        m_display->type(QStringLiteral("{title} sorted"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("sorting-rule-dialog"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return preferencesText().contains(QStringLiteral("Local clips")); },
                                 roadBound(15000)),
                 "the rule was not stored");
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("sorting-rules-one"));

        const QString url = m_server.baseUrl() + QStringLiteral("/sorting/clip.mp4");
        ROAD_STEP(startFromUrlField(url));
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        const QString file = QDir(folder).filePath(QStringLiteral("clip sorted.mp4"));
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, roadBound(20000)),
                 qPrintable(QStringLiteral("in the folder: ") + RoadHome::filesIn(folder).join(u", ") +
                            QStringLiteral("; the row: ") + describe(rows())));
        QVERIFY(QTest::qWaitFor([&] { return QDir::cleanPath(findRow(url).savePath) == QDir::cleanPath(folder); },
                                roadBound(20000)));
        QCOMPARE(completedFile(url, m_clipSeconds), file);
        saveShot(QStringLiteral("sorting-download-done"));
    }
};

KORVEL_TEST_CLASS(SortingRulesRoadTest);

#include "tst_sorting_rules_road.moc"
