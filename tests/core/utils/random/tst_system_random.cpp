#include "core/utils/random/system_random.h"
#include "support/test_registry.h"

#include <QSet>
#include <QTest>

using namespace korvel;

namespace {

enum class Question { below, upTo };

// The values many draws of one question gave.
QSet<int> drawn(Question question, int bound) {
    SystemRandom random;
    QSet<int> values;
    for (int i = 0; i < 2'000; ++i)
        values.insert(question == Question::below ? random.below(bound) : random.upTo(bound));
    return values;
}

QSet<int> range(int first, int last) {
    QSet<int> values;
    for (int value = first; value <= last; ++value)
        values.insert(value);
    return values;
}

} // namespace

class SystemRandomTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Many draws stay inside the range the question names and, with so many
    // of them, reach each of its ends: a bound taken one off shows.
    void drawsFillTheirRangeAndNoMore_data() {
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("bound");
        QTest::addColumn<int>("last");
        QTest::newRow("below a negative bound") << int(Question::below) << -5 << 0;
        QTest::newRow("below 0") << int(Question::below) << 0 << 0;
        QTest::newRow("below 1") << int(Question::below) << 1 << 0;
        QTest::newRow("below 7") << int(Question::below) << 7 << 6;
        QTest::newRow("up to 0") << int(Question::upTo) << 0 << 0;
        QTest::newRow("up to 1") << int(Question::upTo) << 1 << 1;
        QTest::newRow("up to 7") << int(Question::upTo) << 7 << 7;
    }
    void drawsFillTheirRangeAndNoMore() {
        QFETCH(int, question);
        QFETCH(int, bound);
        QFETCH(int, last);
        QCOMPARE(drawn(Question(question), bound), range(0, last));
    }
};

KORVEL_TEST_CLASS(SystemRandomTest);
#include "tst_system_random.moc"
