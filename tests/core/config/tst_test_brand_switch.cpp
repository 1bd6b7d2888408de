/*
 * Table-driven checks of the functions that let a test build override its brand, its browser
 * experience and a timer's period. A row supplies a wanted word and folder names relative to a
 * root; the test body sets them in a fresh temporary directory, calls the function and turns the
 * returned optional into a plain value to compare. An empty optional stands for "no override" and
 * becomes -1, false or 0 on the way. The last test needs no rows and compares the running
 * program's folder with Qt's own answer.
 */
#include "core/config/test_brand_switch.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

// Qt Test pairs each slot with the one of the same name plus "_data", so rename both together or
// the QFETCH calls find no columns. Declaring a Q_OBJECT class in a source file is also what makes
// the moc include at the end necessary.
class TestBrandSwitchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only a test build's own programs switch, and only to a brand named exactly.
    void theSwitchHoldsOnlyInTheTestBuildsFolder_data()
    {
        QTest::addColumn<QByteArray>("wanted");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("switchFolder");
        QTest::addColumn<int>("brand"); // -1: the build's own brand stays
        QTest::newRow("asked in the build folder") << QByteArray("dunvale") << QStringLiteral("bin") << QStringLiteral("bin") << int(Brand::dunvale);
        // "bin/." and "bin/" differ as strings but name one directory, so comparing the raw paths
        // would fail this row.
        QTest::newRow("the same folder written another way") << QByteArray("ostrane") << QStringLiteral("bin/.") << QStringLiteral("bin/") << int(Brand::ostrane);
        QTest::newRow("not asked") << QByteArray() << QStringLiteral("bin") << QStringLiteral("bin") << -1;
        // The empty switch folder is what marks a release build: even the right word in the right
        // place changes nothing.
        QTest::newRow("a release build") << QByteArray("dunvale") << QStringLiteral("bin") << QString() << -1;
        QTest::newRow("installed elsewhere") << QByteArray("dunvale") << QStringLiteral("installed") << QStringLiteral("bin") << -1;
        // Matching respects case: this differs from the accepted "dunvale" by its first letter
        // alone.
        QTest::newRow("a misspelt brand") << QByteArray("Dunvale") << QStringLiteral("bin") << QStringLiteral("bin") << -1;
        QTest::newRow("an unknown brand") << QByteArray("acme") << QStringLiteral("bin") << QStringLiteral("bin") << -1;
    }
    void theSwitchHoldsOnlyInTheTestBuildsFolder()
    {
        QFETCH(QByteArray, wanted);
        QFETCH(QString, program);
        QFETCH(QString, switchFolder);
        QFETCH(int, brand);
        QTemporaryDir root;
        // Both folders exist for every row, so "installed elsewhere" is refused for where the
        // program is and not because its folder is missing.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")) && QDir(root.path()).mkpath(QStringLiteral("installed")));
        // An empty path has to stay empty. Passed through filePath it would become the root's own
        // path, and the release build row would then test an ordinary folder.
        const auto inRoot = [&](const QString& path) { return path.isEmpty() ? path : root.filePath(path); };
        const std::optional<Brand> switched = testBrandSwitch(wanted, inRoot(program), inRoot(switchFolder));
        // No brand becomes -1, as in the rows: "Dunvale" gives an empty optional, hence -1, while
        // "ostrane" gives int(Brand::ostrane).
        QCOMPARE(switched ? int(*switched) : -1, brand);
    }

    // The companion experience follows the brand's folder rule and its exact word.
    void theBrowserExperienceSwitchHoldsOnlyInTheTestBuildsFolder_data()
    {
        QTest::addColumn<QByteArray>("wanted");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("companion");
        QTest::newRow("asked in the build folder") << QByteArray("companion") << QStringLiteral("bin") << true;
        QTest::newRow("installed elsewhere") << QByteArray("companion") << QStringLiteral("installed") << false;
        QTest::newRow("another word") << QByteArray("Companion") << QStringLiteral("bin") << false;
        QTest::newRow("not asked") << QByteArray() << QStringLiteral("bin") << false;
    }
    void theBrowserExperienceSwitchHoldsOnlyInTheTestBuildsFolder()
    {
        QFETCH(QByteArray, wanted);
        QFETCH(QString, program);
        QFETCH(bool, companion);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")) && QDir(root.path()).mkpath(QStringLiteral("installed")));
        // The switch folder is fixed to "bin" here, so a row varies only the word and the
        // program's folder.
        const std::optional<BrowserExperience> switched =
            testBrowserExperienceSwitch(wanted, root.filePath(program), root.filePath(QStringLiteral("bin")));
        QCOMPARE(switched.has_value(), companion);
        // The release build case is repeated for every row, including the one that succeeds above:
        // without a switch folder "companion" in "bin" gives nothing either.
        QCOMPARE(testBrowserExperienceSwitch(wanted, root.filePath(program), QString()).has_value(), false);
    }

    // A timer's shorter period: whole seconds up to its own, in the build's folder only.
    void thePeriodSwitchHoldsOnlyInTheTestBuildsFolder_data()
    {
        QTest::addColumn<QByteArray>("wanted");
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("seconds"); // 0: the poller's own period stays
        QTest::newRow("asked in the build folder") << QByteArray("5") << QStringLiteral("bin") << 5;
        // The upper limit is inclusive: 60 equals the longest period passed by the test and is
        // accepted, while 61 below is refused.
        QTest::newRow("its own period") << QByteArray("60") << QStringLiteral("bin") << 60;
        QTest::newRow("installed elsewhere") << QByteArray("5") << QStringLiteral("installed") << 0;
        QTest::newRow("not asked") << QByteArray() << QStringLiteral("bin") << 0;
        QTest::newRow("no period") << QByteArray("0") << QStringLiteral("bin") << 0;
        QTest::newRow("longer than its own") << QByteArray("61") << QStringLiteral("bin") << 0;
        // This is 2^32 + 60. Cut to 32 bits it would read as 60 and pass, so the limit has to be
        // checked against the full value.
        QTest::newRow("far longer") << QByteArray("4294967356") << QStringLiteral("bin") << 0;
        QTest::newRow("not a whole number") << QByteArray("2.5") << QStringLiteral("bin") << 0;
        QTest::newRow("signed") << QByteArray("-5") << QStringLiteral("bin") << 0;
        // The whole text must be a number; reading the leading digits and stopping at the "s"
        // would wrongly give 5.
        QTest::newRow("with a unit") << QByteArray("5s") << QStringLiteral("bin") << 0;
    }
    void thePeriodSwitchHoldsOnlyInTheTestBuildsFolder()
    {
        QFETCH(QByteArray, wanted);
        QFETCH(QString, program);
        QFETCH(int, seconds);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")) && QDir(root.path()).mkpath(QStringLiteral("installed")));
        const std::chrono::seconds longest(60);
        const std::optional<std::chrono::seconds> period =
            testPeriodSwitch(wanted, root.filePath(program), root.filePath(QStringLiteral("bin")), longest);
        // An empty optional is compared as 0, so the rows with 0 expect the text to be refused.
        QCOMPARE(period ? int(period->count()) : 0, seconds);
        QVERIFY(!testPeriodSwitch(wanted, root.filePath(program), QString(), longest));
    }

    void theRunningProgramIsFoundBeforeAnyApplication()
    {
        // Qt needs an application object to answer this, so its value serves as the reference. The
        // two strings must be equal, not just name the same folder.
        QCOMPARE(runningProgramFolder(), QCoreApplication::applicationDirPath());
    }
};

KORVEL_TEST_CLASS(TestBrandSwitchTest);

#include "tst_test_brand_switch.moc"
