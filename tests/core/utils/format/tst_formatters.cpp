/*
 * Checks how durations, speeds, relative times and dates turn into text. Most tests give
 * Formatters a fake lookup that returns the key and its arguments, so a row shows which text was
 * chosen and with which numbers, without any translation. One table runs on the bundled Russian
 * and Arabic texts instead, through a translation service installed for the length of one row. A
 * slot ending in _data fills the table, and the slot of the same name runs once for each row.
 * Times come from a manual clock, and the time zone is set before the first test.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_lookups.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/utils/format/formatters.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {
// Shows the key and its arguments in a stable order.
QString render(const QString& key, const QMap<QString, QString>& arguments)
{
    // QMap iterates sorted by key, so the arguments h, m and s come out as "key|h=0|m=1|s=0" in
    // whatever order they were inserted.
    QStringList parts{key};
    for (auto it = arguments.begin(); it != arguments.end(); ++it)
        parts.append(it.key() + QLatin1Char('=') + it.value());
    return parts.join(QLatin1Char('|'));
}
// The same, with the count that picks the plural form.
QString renderCounted(const QString& key, qint64 count, const QMap<QString, QString>& arguments)
{
    // The plural count goes last under its own name, so a row such as "count=30|n=30" checks both
    // the number put into the text and the number that picks its form.
    return render(key, arguments) + u"|n="_s + QString::number(count);
}
} // namespace

class FormattersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot before the others. The zone must be set before any local time is
    // worked out, as timestamps() expects 08:07 UTC to read 09:07.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }

    void duration_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("expected");
        // Part seconds are cut off, not rounded: 59.9 s stays at s=59 and keeps the seconds-only
        // key. All three arguments are passed even where the key names fewer units.
        QTest::newRow("59.9 s") << qint64(59'900'000) << u"formatters.durationS|h=0|m=0|s=59"_s;
        QTest::newRow("60 s") << qint64(60'000'000) << u"formatters.durationMs|h=0|m=1|s=0"_s;
        QTest::newRow("1 h 0 min 5 s") << qint64(3'605'000'000) << u"formatters.durationHms|h=1|m=0|s=5"_s;
    }
    void duration()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, expected);
        const Formatters f(QLocale(u"en_US"_s), render, std::make_shared<test::ManualClock>());
        QCOMPARE(f.formatDuration(Microseconds(micros)), expected);
    }

    void speed_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1023") << qint64(1023) << u"1023 B/s"_s;
        QTest::newRow("1024") << qint64(1024) << u"1.00 KB/s"_s;
        // The unit is picked from the byte count before rounding: 1048575 / 1024 is 1023.999,
        // which prints as 1024.00 KB/s and does not move up to 1.00 MB/s.
        QTest::newRow("1048575") << qint64(1048575) << u"1024.00 KB/s"_s;
        QTest::newRow("1048576") << qint64(1048576) << u"1.00 MB/s"_s;
        // The qint64 comes first so that the whole product is 64-bit; 5 * 1024^3 is 5368709120 and
        // would overflow an int.
        QTest::newRow("5 GiB") << qint64(5) * 1024 * 1024 * 1024 << u"5.00 GB/s"_s;
    }
    void speed()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(Formatters::formatSpeed(bytes), expected);
    }

    void relativeTime_data()
    {
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<QString>("expected");
        // As a qint64 it makes the products below qint64 too, the type the column was declared
        // with; QFETCH needs the two to match.
        const qint64 day = 86400;
        QTest::newRow("30 d 23 h ago") << -(30 * day + 23 * 3600) << u"formatters.relativeTimeDaysAgo|count=30|n=30"_s;
        // "date" is a marker, not a text: the test replaces it with formatDate(), as the date
        // depends on the clock. 31 full days is where the past turns into a date, while 30 d 23 h
        // still counts 30 days.
        QTest::newRow("31 d ago") << -(31 * day) << u"date"_s;
        QTest::newRow("59 s ago") << qint64(-59) << u"formatters.relativeTimeJustNow"_s;
        QTest::newRow("59 s ahead") << qint64(59) << u"formatters.relativeTimeJustNow"_s;
        // Whole units only: 90 minutes are 1.5 hours and count as 1.
        QTest::newRow("90 min ahead") << qint64(90 * 60) << u"formatters.relativeTimeInHours|count=1|n=1"_s;
        QTest::newRow("5 min ago") << qint64(-300) << u"formatters.relativeTimeMinutesAgo|count=5|n=5"_s;
        // The switch to a date at 31 days does not apply to the future, so 40 days ahead are still
        // counted in days.
        QTest::newRow("40 d ahead") << 40 * day << u"formatters.relativeTimeInDays|count=40|n=40"_s;
    }
    void relativeTime()
    {
        QFETCH(qint64, offsetSeconds);
        QFETCH(QString, expected);
        auto clock = std::make_shared<test::ManualClock>();
        const Formatters f(QLocale(u"en_US"_s), render, clock, renderCounted);
        // Taken from the same clock the formatter holds, so the distance is exactly the offset and
        // rows right at a limit cannot tip over while the test runs.
        const QDateTime at = toLocalDateTime(clock->now() + std::chrono::seconds(offsetSeconds));
        QCOMPARE(f.formatRelativeTime(at), expected == "date"_L1 ? f.formatDate(at) : expected);
    }

    void relativeTimeNeedsACountedLookup()
    {
        // Without the fourth argument the object can still be built and used for other formats;
        // the error comes when a relative time is asked for.
        const Formatters f(QLocale(u"en_US"_s), render, std::make_shared<test::ManualClock>());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, f.formatRelativeTime(QDateTime::currentDateTime()));
    }

    // The bundled texts, in the form each language's plural rules give the
    // count: Russian one, few and many; Arabic one, two, few (3-10 and 103),
    // many (11-99) and other (100, 102).
    void relativeTimeInTheLanguagesForms_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<QString>("expected");
        const qint64 day = 86400;
        // The qint64 parameter widens plain int offsets such as -60 to the column's type, and
        // fromUtf8 keeps the Cyrillic and Arabic texts whole.
        const auto row = [](const char* name, const char* language, qint64 offset, const char* text) {
            QTest::newRow(name) << QString::fromLatin1(language) << offset << QString::fromUtf8(text);
        };
        row("ru 1 min ago", "ru", -60, "1 мин назад");
        // Russian goes by the last digit, so 21 takes the form of 1, but 11 is an exception and
        // takes the "many" form.
        row("ru 21 h ago", "ru", -21 * 3600, "21 ч назад");
        row("ru 3 d ago", "ru", -3 * day, "3 дн. назад");
        row("ru in 11 d", "ru", 11 * day, "через 11 дн.");
        row("ru in 5 min", "ru", 5 * 60, "через 5 мин");
        row("ar 1 min ago", "ar", -60, "قبل دقيقة واحدة");
        // The Arabic forms for one and two say the number in the word itself, so no digit appears.
        row("ar 2 h ago", "ar", -2 * 3600, "قبل ساعتين");
        row("ar 3 d ago", "ar", -3 * day, "قبل 3 أيام");
        row("ar 11 min ago", "ar", -11 * 60, "قبل 11 دقيقة");
        row("ar 12 d ago", "ar", -12 * day, "قبل 12 يومًا");
        row("ar in 2 d", "ar", 2 * day, "بعد يومين");
        row("ar in 10 h", "ar", 10 * 3600, "بعد 10 ساعات");
        row("ar in 100 d", "ar", 100 * day, "بعد 100 يوم");
        // Only exactly 2 takes the "two" form, so 102 falls to "other", while "few" goes by the
        // last two digits and therefore takes 103.
        row("ar in 102 d", "ar", 102 * day, "بعد 102 يوم");
        row("ar in 103 d", "ar", 103 * day, "بعد 103 أيام");
    }
    void relativeTimeInTheLanguagesForms()
    {
        QFETCH(QString, language);
        QFETCH(qint64, offsetSeconds);
        QFETCH(QString, expected);
        const test::MemoryStore preferences = test::makeMemoryStore();
        const auto service = std::make_shared<l10n::TranslationService>(
            l10n::translationFolderReader(l10n::bundledTranslationsFolder()), preferences.store);
        test::waitTask(service->initialise(language));
        // Checked before any text, so a language that was not taken up fails here and not as a
        // puzzling wrong text.
        QCOMPARE(service->currentLanguage(), language);
        // The two lookups below are given no service, so the installed one has to be in place
        // before they are used.
        AppLocalizations::install(service);
        auto clock = std::make_shared<test::ManualClock>();
        const Formatters f(QLocale(language), l10n::namedTranslationLookup(), clock, l10n::countedTranslationLookup());
        const QDateTime at = toLocalDateTime(clock->now() + std::chrono::seconds(offsetSeconds));
        const QString text = f.formatRelativeTime(at);
        // QCOMPARE returns from the function when it fails. Uninstalling first keeps a failed row
        // from leaving its service installed for the tests that follow.
        AppLocalizations::install(nullptr);
        QCOMPARE(text, expected);
    }

    void dates()
    {
        const Formatters us(QLocale(u"en_US"_s), render, std::make_shared<test::ManualClock>());
        const Formatters de(QLocale(u"de_DE"_s), render, std::make_shared<test::ManualClock>());
        const QDateTime at(QDate(2026, 12, 17), QTime(15, 4));
        QCOMPARE(us.formatDate(at), u"Dec 17, 2026"_s);
        // The space before PM can differ between versions of the locale data, so only the marker
        // itself is checked.
        QVERIFY(us.formatTime(at).contains(u"PM"_s));
        QCOMPARE(de.formatTime(at), u"15:04"_s);
        QVERIFY(de.formatDate(at).startsWith(u"17. Dez"_s));
        QCOMPARE(us.formatDateTime(at), us.formatDate(at) + u" "_s + us.formatTime(at));
    }

    void timestamps()
    {
        const Formatters f(QLocale(u"en_US"_s), render, std::make_shared<test::ManualClock>());
        // Berlin is UTC+1 in winter.
        QCOMPARE(f.formatTimestampTime(u"2026-01-05T08:07:00Z"_s), u"09:07"_s);
        // A text that cannot be read as a timestamp comes back unchanged instead of as an empty or
        // invalid time.
        QCOMPARE(f.formatTimestampTime(u"yesterday"_s), u"yesterday"_s);
        QCOMPARE(f.formatTimestampDateTime(u"not a date"_s), u"not a date"_s);
        // Here the hour follows the locale and has no leading zero, unlike the fixed "09:07" of
        // formatTimestampTime(). What follows the minutes is left open.
        QVERIFY(f.formatTimestampDateTime(u"2026-01-05T08:07:00Z"_s).startsWith(u"Jan 5, 2026 9:07"_s));
    }
};

KORVEL_TEST_CLASS(FormattersTest);
#include "tst_formatters.moc"
