#include "features/support/domain/support_report.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

Q_DECLARE_METATYPE(korvel::SupportReport)

namespace {
SupportReport sampleReport()
{
    SupportReport report;
    report.appVersion = QStringLiteral("2.4.1");
    report.operatingSystem = QStringLiteral("linux Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)");
    report.language = QStringLiteral("de_DE");
    report.engine = QStringLiteral("ytdlpOnly");
    report.parallelDownloads = 3;
    return report;
}
} // namespace

class SupportReportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainText_data()
    {
        QTest::addColumn<SupportReport>("report");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("App: 2.4.1\nOS: linux Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)\n"
                                            "Language: de_DE\nEngine: ytdlpOnly\n");

        QTest::newRow("nothing to report") << sampleReport()
                                           << head + QStringLiteral("Proxy: off\nParallel: 3\nRecent failures: none");

        SupportReport failed = sampleReport();
        failed.proxy = true;
        failed.tools = {{QStringLiteral("yt-dlp"), QStringLiteral("MISSING")}, {QStringLiteral("deno"), QStringLiteral("MISSING")}};
        failed.recentFailures = {QStringLiteral("setup · httpError · proxy app · HTTP 404"), QStringLiteral("second")};
        QTest::newRow("tools in order, failures listed")
            << failed
            << head + QStringLiteral("Proxy: on\nParallel: 3\nyt-dlp: MISSING\ndeno: MISSING\nRecent failures:\n"
                                     "- setup · httpError · proxy app · HTTP 404\n- second");
    }

    void plainText()
    {
        QFETCH(SupportReport, report);
        QFETCH(QString, expected);
        QCOMPARE(report.toPlainText(), expected);
    }

    void language_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("language and country") << QLocale(QStringLiteral("en_US")) << QStringLiteral("en_US");
        QTest::newRow("country filled in") << QLocale(QLocale::German) << QStringLiteral("de_DE");
        QTest::newRow("unusual script") << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia)
                                        << QStringLiteral("sr_Latn_RS");
        QTest::newRow("usual script left out") << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)
                                               << QStringLiteral("zh_TW");
    }

    void language()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QCOMPARE(supportLanguage(locale), expected);
    }

    void operatingSystemNamesLinux() { QVERIFY(supportOperatingSystem().startsWith(QStringLiteral("linux "))); }
};

KORVEL_TEST_CLASS(SupportReportTest);
#include "tst_support_report.moc"
