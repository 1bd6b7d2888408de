/*
 * Checks forEachGoingRunFromTheEnd against a table of row lists in which -1 marks a row that goes
 * and other numbers a row that stays. Each run is collected as a first and a last index, both
 * inclusive.
 */
#include "core/utils/list_change_runs.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

using Runs = QList<std::pair<int, int>>;

class ListChangeRunsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goingRunsComeFromTheEnd_data() {
        QTest::addColumn<QList<int>>("keptOrder");
        QTest::addColumn<Runs>("runs");
        QTest::newRow("all kept") << QList<int>{0, 1, 2} << Runs{};
        QTest::newRow("all going") << QList<int>{-1, -1, -1} << Runs{{0, 2}};
        // Indices 2 and 3 are neighbours and form {2, 3}; index 0 stands alone as {0, 0}. The
        // later run comes first, so removing it would not shift the earlier one.
        QTest::newRow("two runs") << QList<int>{-1, 0, -1, -1, 1} << Runs{{2, 3}, {0, 0}};
        QTest::newRow("the last row") << QList<int>{0, 1, -1} << Runs{{2, 2}};
        QTest::newRow("empty") << QList<int>{} << Runs{};
    }
    void goingRunsComeFromTheEnd() {
        QFETCH(QList<int>, keptOrder);
        QFETCH(Runs, runs);
        Runs handed;
        forEachGoingRunFromTheEnd(keptOrder, [&handed](int first, int last) { handed.append({first, last}); });
        QCOMPARE(handed, runs);
    }
};

KORVEL_TEST_CLASS(ListChangeRunsTest);
#include "tst_list_change_runs.moc"
