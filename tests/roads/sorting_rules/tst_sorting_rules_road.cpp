#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csignal>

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
    // Once a rule is there: the top bar's add button, and the cards of the
    // list, each with its drag handle at its left end.
    static constexpr QPoint addButton{1083, 66};
    static constexpr int handleX = 274;
    static constexpr int firstCardY = 212;
    static constexpr int cardStep = 72;

    double m_clipSeconds = 0;

    QString preferencesText() const {
        QFile file(QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Ctrl+comma, the Downloads page and its sorting rules link.
    void openSortingRules(const QString& shot) {
        const QImage home = windowPicture();
        m_display->key(QStringLiteral("ctrl+comma"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != home && screenSettled(); }, roadBound(15000)),
                 "Ctrl+comma opened nothing");
        QVERIFY2(clickAndSettle(downloadsEntry), "the Downloads entry showed no other page");
        saveShot(shot + QStringLiteral("-link"));
        QVERIFY2(clickAndSettle(sortingRulesLink), "the sorting rules link opened nothing");
        saveShot(shot);
    }
    // The add dialog, opened by `button`: the name, four fields on, the
    // folder, then the name template; Enter stores the rule.
    void addRule(QPoint button, const QString& name, const QString& folder, const QString& pattern) {
        QVERIFY2(clickAndSettle(button), "the add button opened no dialog");
        m_display->type(name);
        for (int field = 0; field < 4; ++field)
            m_display->key(QStringLiteral("Tab"));
        m_display->type(folder);
        m_display->key(QStringLiteral("Tab"));
        const QImage beforePattern = windowPicture();
        m_display->type(pattern);
        // The typed template shows in its field before Enter takes the form.
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != beforePattern && screenSettled(); }, roadBound(10000)),
                 "the typed template never showed");
        saveShot(QStringLiteral("sorting-rule-dialog-") + name);
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return preferencesText().contains(name); }, roadBound(15000)),
                 qPrintable(QStringLiteral("the rule was not stored: ") + name));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(10000)));
    }
    // The rules' names in their stored order.
    QStringList storedOrder(const QStringList& names) const {
        const QString text = preferencesText();
        QStringList order = names;
        std::sort(order.begin(), order.end(),
                  [&](const QString& a, const QString& b) { return text.indexOf(a) < text.indexOf(b); });
        return order;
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
        ROAD_STEP(openSortingRules(QStringLiteral("sorting-rules-empty")));
        const QString folder = QDir(m_home->root()).filePath(QStringLiteral("Sorted clips"));
        ROAD_STEP(addRule(emptyAddButton, QStringLiteral("Local clips"), folder, QStringLiteral("{title} sorted")));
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

    // Three rules; the person drags the first card by its handle below the
    // third, and after a kill -9 the rules are in the dragged order.
    void aDraggedRuleKeepsItsPlaceOverAKill() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openSortingRules(QStringLiteral("sorting-order-empty")));
        const QStringList names{QStringLiteral("Rule one"), QStringLiteral("Rule two"), QStringLiteral("Rule three")};
        for (int rule = 0; rule < names.size(); ++rule)
            ROAD_STEP(addRule(rule == 0 ? emptyAddButton : addButton, names[rule],
                              QDir(m_home->root()).filePath(names[rule]), QStringLiteral("{title}")));
        QCOMPARE(storedOrder(names), names);
        saveShot(QStringLiteral("sorting-order-three"));

        const QPoint handle = m_app->at(handleX, firstCardY);
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(handle.x()), QString::number(handle.y())});
        // The handle shows it is under the pointer before it is pressed.
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        // A person's drag, 8 px a step, below the third card.
        m_display->dragInSteps(handle, m_app->at(handleX, firstCardY + 2 * cardStep + 24), 8);
        const QStringList dragged{names[1], names[2], names[0]};
        QVERIFY2(QTest::qWaitFor([&] { return storedOrder(names) == dragged; }, roadBound(15000)),
                 qPrintable(QStringLiteral("stored order: ") + storedOrder(names).join(u", ")));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("sorting-order-dragged"));

        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QCOMPARE(storedOrder(names), dragged);
        ROAD_STEP(openSortingRules(QStringLiteral("sorting-order-after-restart")));
    }
};

KORVEL_TEST_CLASS(SortingRulesRoadTest);

#include "tst_sorting_rules_road.moc"
