/*
 * Checks that JSON text is measured for size and nesting depth before it is parsed, and that
 * over-limit or malformed text is refused with the right reason. The same table goes through three
 * entry points that must agree: one returns the reason, one returns a discarded value and one
 * throws.
 */
#include "core/utils/bounded_json.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
QByteArray nested(int depth) {
    // Balanced arrays exactly this deep: nested(2) is "[[]]".
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}
} // namespace

class BoundedJsonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsAreCheckedBeforeParsing_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("refusal"); // -1: read
        const int deep = int(JsonRefusal::tooDeep);
        // These brackets are never closed, so the text is malformed as well, but depth is the
        // reason that must be reported.
        QTest::newRow("two megabytes of brackets") << QByteArray(2 << 20, '[') << deep;
        QTest::newRow("two megabytes of objects") << QByteArray(2 << 20, '{') << deep;
        // The limit itself is still allowed; the first refusal comes one level above it.
        QTest::newRow("at the depth limit") << nested(kUntrustedJsonLimits.maxDepth) << -1;
        QTest::newRow("one level deeper") << nested(kUntrustedJsonLimits.maxDepth + 1) << deep;
        QTest::newRow("brackets inside a string") << "[\"" + QByteArray(100000, '[') + "\"]" << -1;
        // The text starts with ["\" and then the braces. If the scan took the escaped quote for
        // the end of the string, the braces would count as depth.
        QTest::newRow("an escaped quote keeps the string open")
            << "[\"\\\"" + QByteArray(100000, '{') + "\"]" << -1;
        // Here the string holds one backslash and really ends, so the brackets after it count: the
        // outer array plus maxDepth levels is one too many. A scan that took the closing quote as
        // escaped would miss them.
        QTest::newRow("an escaped backslash ends before the quote")
            << "[\"\\\\\"," + nested(kUntrustedJsonLimits.maxDepth) + "]" << deep;
        QTest::newRow("closing brackets alone") << QByteArray(100000, ']') << int(JsonRefusal::malformed);
        QTest::newRow("not JSON") << QByteArray("{\"a\": ") << int(JsonRefusal::malformed);
        // The syntax is valid, but the number does not fit a double and is refused as malformed,
        // not read as infinity.
        QTest::newRow("a number beyond a double") << QByteArray("[7, 888e888888]") << int(JsonRefusal::malformed);
        QTest::newRow("a plain object") << QByteArray(R"({"a": [1, {"b": null}]})") << -1;
    }
    void textsAreCheckedBeforeParsing() {
        QFETCH(QByteArray, text);
        QFETCH(int, refusal);
        const JsonReading reading = readBoundedJson(text);
        QCOMPARE(reading.refusal ? int(*reading.refusal) : -1, refusal);
        // The lenient form never says why; a discarded value is its only sign of refusal.
        QCOMPARE(parseJsonLenient(text).is_discarded(), refusal != -1);
        if (refusal == -1) {
            QVERIFY(!parseBoundedJson(text).is_discarded());
            return;
        }
        try {
            parseBoundedJson(text);
            QFAIL("a refused text parsed");
        } catch (const JsonInputRefused& refused) {
            QCOMPARE(int(refused.reason()), refusal);
        }
    }

    void sizeIsMeasuredOnTheBytes() {
        // Eight bytes at most: "[1,2,3]" has 7 and is read, "[1,2,3,4]" has 9 and is refused.
        const JsonLimits small{8, 4};
        QVERIFY(readBoundedJson(QByteArray("[1,2,3]"), small));
        QCOMPARE(readBoundedJson(QByteArray("[1,2,3,4]"), small).refusal, std::optional(JsonRefusal::tooLarge));
        // Ten bytes of UTF-8, six characters.
        QCOMPARE(readBoundedJson(QStringLiteral("\"éééé\"").toUtf8(), small).refusal,
                 std::optional(JsonRefusal::tooLarge));
        // A lower bound of 100 MiB, so the limit for tool output can be raised but not cut below
        // it unnoticed.
        QVERIFY(kToolOutputJsonLimits.maxBytes >= 100LL << 20);
    }
};

KORVEL_TEST_CLASS(BoundedJsonTest);

#include "tst_bounded_json.moc"
