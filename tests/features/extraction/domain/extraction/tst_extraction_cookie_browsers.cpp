/*
 * Checks the record of which browser's cookies served a URL: how long it lasts, what removes it
 * and which texts share a key. Time comes from a ManualClock, so the 900 second limit is tested
 * without waiting.
 */
#include "features/extraction/domain/extraction/extraction_cookie_browsers.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

// Lets the optional be a QTest data column, which stores its values in QVariants. The macro has to
// stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace korvel;
using namespace std::chrono_literals;

namespace {
const QString kUrl = QStringLiteral("https://www.youtube.com/watch?v=abc");
const std::optional<QString> kChrome = QStringLiteral("chrome");
} // namespace

class ExtractionCookieBrowsersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A record answers for 900 s inclusive, to the same URL with another
    // fragment or surrounding blanks, and is gone after.
    void aRecordStaysFreshFor900Seconds() {
        const auto clock = std::make_shared<test::ManualClock>();
        ExtractionCookieBrowsers record(clock);
        // The browser name is trimmed as well: " chrome " is read back as "chrome".
        record.remember(kUrl + QStringLiteral("#t=10"), QStringLiteral(" chrome "));
        clock->advance(900s);
        QCOMPARE(record.lookup(QStringLiteral("  ") + kUrl + QStringLiteral("#comments")), kChrome);
        clock->advance(1s);
        QCOMPARE(record.lookup(kUrl), std::nullopt);
    }

    void noBrowserForgetsTheRecord_data() {
        QTest::addColumn<std::optional<QString>>("browser");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("  "));
    }
    void noBrowserForgetsTheRecord() {
        QFETCH(std::optional<QString>, browser);
        ExtractionCookieBrowsers record(std::make_shared<test::ManualClock>());
        record.remember(kUrl, kChrome);
        // Remembering no browser erases the earlier record; it is not ignored.
        record.remember(kUrl, browser);
        QCOMPARE(record.lookup(kUrl), std::nullopt);
    }

    // A text without a scheme and a host is its own key once trimmed.
    void aTextThatIsNoUrlIsItsOwnKey() {
        ExtractionCookieBrowsers record(std::make_shared<test::ManualClock>());
        // Nothing is cut at "#" here, unlike for a real URL, so the text with "#a" and the one
        // without are two keys.
        record.remember(QStringLiteral(" youtube.com/watch#a "), kChrome);
        QCOMPARE(record.lookup(QStringLiteral("youtube.com/watch#a")), kChrome);
        QCOMPARE(record.lookup(QStringLiteral("youtube.com/watch")), std::nullopt);
        // Blanks trim to an empty key, and nothing is stored under it.
        record.remember(QStringLiteral("   "), kChrome);
        QCOMPARE(record.lookup(QString()), std::nullopt);
    }
};

KORVEL_TEST_CLASS(ExtractionCookieBrowsersTest);
#include "tst_extraction_cookie_browsers.moc"
