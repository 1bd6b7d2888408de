/*
 * Checks the plain text a SupportReport turns into and the values that feed it: the line for a
 * failed download, the choice of the newest failures, the locale name and the system name. Three
 * tests come as a `_data` slot that fills a table and a slot of the same name that Qt Test runs
 * once per row, fetching the columns by name. The expected texts spell out the values of
 * sampleReport again, so a change there has to be made in `head` too.
 */
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/support/domain/support_report.h"
#include "support/english_translations.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// Lets addColumn and QFETCH carry the type; the macro has to stand at global scope.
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

    korvel::test::EnglishTranslations m_english;

private Q_SLOTS:
    void plainText_data()
    {
        QTest::addColumn<SupportReport>("report");
        QTest::addColumn<QString>("expected");
        // Each label is padded to ten characters, so the values line up in the eleventh column.
        const QString head = QStringLiteral("--- Korvel diagnostics ---\nApp:      2.4.1\n"
                                            "OS:       linux Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)\n"
                                            "Language: de_DE\nEngine:   ytdlpOnly\n");
        SupportReport quiet = sampleReport();
        // Tool names fill the same ten columns: `yt-dlp` takes four spaces, `deno` six. Without
        // failures the text ends there, with no line break after it.
        quiet.tools = {{QStringLiteral("yt-dlp"), QStringLiteral("2025.01.01")}, {QStringLiteral("deno"), QStringLiteral("MISSING")}};
        QTest::newRow("no failures: ends with the last tool")
            << quiet << head + QStringLiteral("Proxy:    off\nParallel: 3\nyt-dlp    2025.01.01\ndeno      MISSING");

        SupportReport failed = quiet;
        failed.proxy = true;
        // Thirteen characters overrun the column, so one space still has to part name and state.
        failed.tools.append({QStringLiteral("a-longer-name"), QStringLiteral("checking")});
        failed.recentFailures = {QStringLiteral("youtube · httpError · HTTP 404"), QStringLiteral("second")};
        QTest::newRow("failures under their heading")
            << failed
            << head + QStringLiteral("Proxy:    on\nParallel: 3\nyt-dlp    2025.01.01\ndeno      MISSING\n"
                                     "a-longer-name checking\n\nRecent failures:\n  - youtube · httpError · HTTP 404\n  - second");
    }

    void plainText()
    {
        QFETCH(SupportReport, report);
        QFETCH(QString, expected);
        QCOMPARE(report.toPlainText(), expected);
    }

    void aFailureIsOneLine_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("line");
        const QString long300(300, QLatin1Char('x'));
        // The line break and the two spaces inside the detail must collapse to one space.
        QTest::newRow("code and detail") << DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::diskFull, QStringLiteral("No space\n  left"))
                                         << QStringLiteral("youtube · diskFull · No space left");
        // Of 300 characters 240 are kept and the ellipsis follows them, so the cut detail is 241
        // long.
        QTest::newRow("a long detail is cut")
            << DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::serverError, long300)
            << QStringLiteral("youtube · serverError · ") + long300.left(240) + QStringLiteral("…");
        QTest::newRow("no code, no detail") << QString() << QStringLiteral("youtube · unknown");
    }
    void aFailureIsOneLine()
    {
        QFETCH(QString, stored);
        QFETCH(QString, line);
        DownloadEntity download;
        download.platform = QStringLiteral("youtube");
        download.status = DownloadStatus::failed;
        // An empty column stands for a download without a stored message, so errorMessage is left
        // unset.
        if (!stored.isEmpty())
            download.errorMessage = stored;
        QCOMPARE(SupportReport::describeFailure(download), line);
    }

    void theReportTakesTheEightNewestFailures()
    {
        QList<DownloadEntity> downloads;
        for (int i = 0; i < 11; ++i) {
            DownloadEntity download;
            download.id = i;
            // Id 10 is the newest but completed, so it must not take one of the eight places. Of
            // the failed ids 0 to 9 the two oldest, 0 and 1, drop out.
            download.status = i == 10 ? DownloadStatus::completed : DownloadStatus::failed;
            // Later ids are newer, so the list goes in oldest first and has to come out reversed.
            download.updatedAt = Instant(std::chrono::seconds(1'700'000'000 + i));
            downloads.append(download);
        }
        const QList<DownloadEntity> reported = SupportReport::reportedFailures(downloads);
        QList<qint64> ids;
        for (const DownloadEntity& download : reported)
            ids << download.id;
        QCOMPARE(ids, (QList<qint64>{9, 8, 7, 6, 5, 4, 3, 2}));
    }

    // The script is written only when it is unusual for the language and country: Serbian in Latin
    // letters keeps `Latn`, Traditional Chinese in Taiwan does not name its script.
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

    // The space is part of the check, so the name must be a word of its own.
    void operatingSystemNamesLinux() { QVERIFY(supportOperatingSystem().startsWith(QStringLiteral("linux "))); }
};

KORVEL_TEST_CLASS(SupportReportTest);
#include "tst_support_report.moc"
