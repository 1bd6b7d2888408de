/*
 * Pins the numbers and choices of two download helpers: DiskSpacePreflight, which estimates the
 * bytes a request needs and refuses it when a volume is too small, and PostProcessingBudget, which
 * sets time limits for the work after a download. The estimate, duration and shortfall tests start
 * from a request built by requestFor. The shortfall test plugs FixedFreeSpace and EchoTexts into a
 * real preflight, so free space goes in as constants and the chosen text key comes out in the
 * exception message. The test methods share no state, since each builds its own objects.
 */
#include "core/services/disk_space/free_space_probe.h"
#include "features/download_model/domain/services/download_texts.h"
#include "features/download_runtime/domain/orchestration/disk_space_preflight.h"
#include "features/download_runtime/domain/orchestration/post_processing_budget.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;
using korvel::test::waitTask;

namespace {
// An empty optional leaves that fact unknown to the estimate, which is different from passing
// zero.
StartDownloadRequest requestFor(const QString& locator, std::optional<qint64> size, std::optional<double> tbr,
                                std::optional<std::chrono::seconds> duration) {
    StartDownloadRequest r;
    r.quality.encryptedUrl = locator;
    r.quality.filesizeBytes = size;
    r.quality.tbr = tbr;
    // A real audio codec marks the selection as already carrying sound. The video-only row
    // overwrites it with "none" to make the estimate add an audio share.
    r.quality.acodec = QStringLiteral("mp4a.40.2");
    r.videoInfo.duration = duration;
    // Must differ from "/tmp", or FixedFreeSpace would answer for the temporary volume when asked
    // about the save folder.
    r.savePath = QStringLiteral("/data/Videos");
    return r;
}

// Echoes the key and its parameters so the test sees which text was chosen.
class EchoTexts final : public DownloadTexts {
public:
    // QMap iterates in key order, so the result is stable: key "k" with b=2 and a=1 gives
    // "k|a=1|b=2". Without parameters no bar follows the key.
    QString text(const QString& key, const QMap<QString, QString>& parameters) const override {
        QStringList parts{key};
        for (auto it = parameters.begin(); it != parameters.end(); ++it) {
            parts << it.key() + QLatin1Char('=') + it.value();
        }
        return parts.join(QLatin1Char('|'));
    }
};

// The temporary folder "/tmp" on one volume, every other path on another.
class FixedFreeSpace final : public FreeSpaceProbe {
public:
    FixedFreeSpace(std::optional<qint64> save, std::optional<qint64> temp)
        : m_save(save)
        , m_temp(temp) {}
    // The path is taken by value because a coroutine may resume after the caller's string is gone.
    QCoro::Task<std::optional<qint64>> freeBytesAt(QString path) const override {
        // The match is exact, so a folder below "/tmp" would count as the save volume.
        co_return path == QStringLiteral("/tmp") ? m_temp : m_save;
    }

private:
    std::optional<qint64> m_save;
    std::optional<qint64> m_temp;
};
} // namespace

// Qt Test finds the private slots through the meta-object. For a test with a matching _data slot
// it runs that slot first and then the test once per row. QFETCH looks columns up by name and
// type, so a column changed in one slot must be changed in the other.
class PreflightAndBudgetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void estimates_data() {
        QTest::addColumn<QString>("locator");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<double>("tbr");
        QTest::addColumn<int>("durationSeconds");
        QTest::addColumn<int>("sectionStart");
        QTest::addColumn<int>("sectionEnd");
        QTest::addColumn<bool>("videoOnly");
        QTest::addColumn<qint64>("output");
        QTest::addColumn<qint64>("temporary");
        // -1 stands for absent.
        QTest::newRow("nothing known")
            << "ytdlp:best" << qint64(-1) << -1.0 << 60 << -1 << -1 << false << qint64(0) << qint64(0);
        // The size comes from the duration alone: 60 s at 192000 bytes per second is 11520000, and
        // the temporary need is twice that.
        QTest::newRow("wav without tbr") << "ytdlp:audio:wav" << qint64(-1) << -1.0 << 60 << -1 << -1 << false
                                         << qint64(11520000) << qint64(23040000);
        // The section takes its share of the full size: 100000000 * 30 / 600 = 5000000.
        QTest::newRow("section size share") << "ytdlp:best" << qint64(100000000) << -1.0 << 600 << 0 << 30
                                            << false << qint64(5000000) << qint64(10000000);
        // Two estimates compete and the larger wins. The share of the size gives 5000000, while
        // 8000 kbit/s over 30 s gives 8000 * 1000 / 8 * 30 = 30000000.
        QTest::newRow("section bitrate larger") << "ytdlp:best" << qint64(100000000) << 8000.0 << 600 << 0
                                                << 30 << false << qint64(30000000) << qint64(60000000);
        // The end is cut to the duration, so 300 to 900 counts as 300 to 600, half of the 600 s
        // and half of the size.
        QTest::newRow("end beyond duration") << "ytdlp:best" << qint64(100000000) << -1.0 << 600 << 300 << 900
                                             << false << qint64(50000000) << qint64(100000000);
        // A reversed section needs nothing, even though both size and bitrate are known.
        QTest::newRow("end before start") << "ytdlp:best" << qint64(100000000) << 8000.0 << 600 << 60 << 30
                                          << false << qint64(0) << qint64(0);
        // Sound is added on top of the known size: 100 s at 32000 bytes per second is 3200000,
        // plus 1000 gives 3201000.
        QTest::newRow("video only adds audio") << "ytdlp:1080p" << qint64(1000) << -1.0 << 100 << -1 << -1
                                               << true << qint64(3201000) << qint64(6402000);
        // The temporary figure equals the output here instead of being doubled as in the ytdlp
        // rows.
        QTest::newRow("gallery checks save only") << "gallerydl:x" << qint64(1000) << -1.0 << 100 << -1 << -1
                                                  << false << qint64(1000) << qint64(1000);
    }
    void estimates() {
        QFETCH(QString, locator);
        QFETCH(qint64, size);
        QFETCH(double, tbr);
        QFETCH(int, durationSeconds);
        QFETCH(int, sectionStart);
        QFETCH(int, sectionEnd);
        QFETCH(bool, videoOnly);
        QFETCH(qint64, output);
        QFETCH(qint64, temporary);
        // Turns the table's negative markers into empty optionals; a zero would pass through as a
        // known value.
        auto r = requestFor(locator, size < 0 ? std::nullopt : std::optional<qint64>(size),
                            tbr < 0 ? std::nullopt : std::optional<double>(tbr),
                            std::chrono::seconds(durationSeconds));
        if (videoOnly) {
            r.quality.acodec = QStringLiteral("none");
        }
        // The start alone decides whether a section is set, so a row with a start needs a real end
        // as well.
        if (sectionStart >= 0) {
            r.sectionStartTime = std::chrono::seconds(sectionStart);
            r.sectionEndTime = std::chrono::seconds(sectionEnd);
        }
        const auto estimate = DiskSpacePreflight::requiredDiskBytesForSelection(r);
        QCOMPARE(estimate.outputBytes, output);
        QCOMPARE(estimate.temporaryBytes, temporary);
    }

    // The duration is the length of the union of the ranges, not their sum, so overlapping
    // chapters are not paid for twice.
    void chapterRangesUnite() {
        auto r = requestFor(QStringLiteral("ytdlp:best"), std::nullopt, std::nullopt, 600s);
        // The overlap from 30 s to 60 s counts once: 0 to 90 gives 90000 ms, where a plain sum
        // would give 120 s.
        r.selectedChapterRanges = QList<MediaTimeRange>{{0s, 60s}, {30s, 90s}};
        QCOMPARE(DiskSpacePreflight::requestedDurationForDiskEstimate(r), std::optional(90000ms));
        // Ranges may come unsorted, gaps between them are left out and an empty range adds
        // nothing: 10 s + 10 s = 20000 ms.
        r.selectedChapterRanges = QList<MediaTimeRange>{{20s, 30s}, {0s, 10s}, {50s, 50s}};
        QCOMPARE(DiskSpacePreflight::requestedDurationForDiskEstimate(r), std::optional(20000ms));
        // A reversed range yields a known duration of zero, not an absent one.
        r.selectedChapterRanges = QList<MediaTimeRange>{{40s, 10s}};
        QCOMPARE(DiskSpacePreflight::requestedDurationForDiskEstimate(r), std::optional(0ms));
    }

    void shortfallChoosesItsText_data() {
        QTest::addColumn<qint64>("saveFree");
        QTest::addColumn<qint64>("tempFree");
        QTest::addColumn<QString>("key");
        // The free columns are multipliers for the test body, not bytes, and an empty key means
        // that the check must pass.
        QTest::newRow("enough") << qint64(1) << qint64(1) << QString();
        QTest::newRow("save short") << qint64(0) << qint64(1) << "home.insufficientSpaceDownload";
        QTest::newRow("temp short") << qint64(1) << qint64(0) << "home.insufficientSpaceTemporary";
        QTest::newRow("both short") << qint64(0) << qint64(0) << "home.insufficientSpaceBoth";
        // A volume whose free space can't be read must not block the download.
        QTest::newRow("unknown never short") << qint64(-1) << qint64(-1) << QString();
    }
    void shortfallChoosesItsText() {
        QFETCH(qint64, saveFree);
        QFETCH(qint64, tempFree);
        QFETCH(QString, key);
        const qint64 need = 10000000;
        const auto asFree = [need](qint64 v) {
            // With need at 10000000, a 1 becomes 30000000 free bytes, a 0 stays zero and a -1
            // becomes unknown. The factor 3 leaves room for a temporary need of twice the output.
            return v < 0 ? std::nullopt : std::optional<qint64>(v * 3 * need);
        };
        QStringList lines;
        // The log callback holds a reference to lines, which is declared first and so outlives the
        // preflight.
        DiskSpacePreflight preflight(std::make_shared<FixedFreeSpace>(asFree(saveFree), asFree(tempFree)),
                                     QStringLiteral("/tmp"), std::make_shared<EchoTexts>(),
                                     [&lines](LogLevel, const QString& line) { lines << line; });
        const auto r = requestFor(QStringLiteral("ytdlp:best"), need, std::nullopt, 60s);
        const auto result = waitTask(preflight.check(r));
        if (key.isEmpty()) {
            QVERIFY(result.isSuccess());
            QVERIFY(lines.isEmpty());
            return;
        }
        QVERIFY(result.isFailure());
        // Rethrowing is the way to get from an exception_ptr to the typed exception and its
        // message and data. Another exception type is not caught here and leaves the method.
        try {
            std::rethrow_exception(result.exceptionOrNull());
        } catch (const AppException& e) {
            // The bar in the prefix keeps a longer key with the same beginning from matching, and
            // it also requires that the text received at least one parameter.
            QVERIFY2(e.message().startsWith(key + QLatin1Char('|')), qPrintable(e.message()));
            QCOMPARE(QString::fromStdString(e.data().get<std::string>()),
                     QStringLiteral("insufficient_disk_space"));
        }
        // One refusal writes one line, also when both volumes are short.
        QCOMPARE(lines.size(), 1);
        QVERIFY(
            lines.first().startsWith(QStringLiteral("🛑 Preflight: not enough disk space for download.")));
    }

    // Drive letters come back in upper case, a network path is cut to server and share, and a
    // cloud folder is recognised even with a suffix such as " - Work".
    void labelsAndCloudFolders() {
        QCOMPARE(DiskSpacePreflight::diskLocationLabel(QStringLiteral("d:\\Videos")), QStringLiteral("D:"));
        QCOMPARE(DiskSpacePreflight::diskLocationLabel(QStringLiteral("\\\\nas\\share\\media")),
                 QStringLiteral("\\\\nas\\share"));
        QCOMPARE(
            DiskSpacePreflight::detectCloudSyncFolder(QStringLiteral("C:\\Users\\a\\OneDrive - Work\\V")),
            std::optional<QString>(QStringLiteral("OneDrive")));
        QCOMPARE(DiskSpacePreflight::detectCloudSyncFolder(QStringLiteral("/home/a/Videos")), std::nullopt);
    }

    void budgets() {
        using namespace PostProcessingBudget;
        // An absent, negative or small size falls back to the 300 s minimum.
        QCOMPARE(mergeWatchdogFor(std::nullopt), 300s);
        QCOMPARE(mergeWatchdogFor(-5), 300s);
        QCOMPARE(mergeWatchdogFor(1048575), 300s);
        // The watchdog grows by one second per MiB: 2 GiB is 2048 MiB and gives 2048 s. For 10 GiB
        // that would be 10240 s, so the 2700 s ceiling applies.
        QCOMPARE(mergeWatchdogFor(2LL << 30), 2048s);
        QCOMPARE(mergeWatchdogFor(10LL << 30), 2700s);
        QCOMPARE(runBudgetFor(false, false, 2160, 3600s).forPhase(5LL << 30, false), 2700s);
        // Doubling the duration from 3600 s to 7200 s leaves the result at 14400 s, which shows
        // the upper limit.
        QCOMPARE(runBudgetFor(true, false, std::nullopt, 3600s).forPhase(std::nullopt, false), 14400s);
        QCOMPARE(runBudgetFor(true, false, std::nullopt, 7200s).forPhase(std::nullopt, false), 14400s);
        // A known duration sets the encode budget, here 8 * 600 = 4800 s. An absent, zero or
        // negative one falls back to a value chosen by the third argument, such as 2700 s for 2160
        // and 1800 s for 1440.
        QCOMPARE(runBudgetFor(false, true, 2160, 600s).forPhase(0, false), 4800s);
        QCOMPARE(runBudgetFor(false, true, 2160, std::nullopt).forPhase(0, false), 2700s);
        QCOMPARE(runBudgetFor(false, true, 1440, 0s).forPhase(0, false), 1800s);
        QCOMPARE(runBudgetFor(false, true, 4320, -5s).forPhase(0, false), 5400s);
        // A plan that only merges gets the encode budget once a phase recodes
        // its output, and an encoding plan never the merge watchdog.
        const RunBudget merging = runBudgetFor(false, false, 2160, 600s);
        QCOMPARE(merging.forPhase(2LL << 30, false), 2048s);
        QCOMPARE(merging.forPhase(2LL << 30, true), 4800s);
        // The 10 GiB would give the merge watchdog's 2700 s; the 900 s show that the size is
        // ignored for an encoding plan.
        QCOMPARE(runBudgetFor(false, true, std::nullopt, std::nullopt).forPhase(10LL << 30, false), 900s);
        QCOMPARE(formatDurationForLog(45s), QStringLiteral("45s"));
        QCOMPARE(formatDurationForLog(300s), QStringLiteral("5m"));
        QCOMPARE(formatDurationForLog(7200s), QStringLiteral("2h"));
        QCOMPARE(formatDurationForLog(5400s), QStringLiteral("1h 30m"));
        QCOMPARE(formatDurationForLog(4800s), QStringLiteral("1h 20m"));
    }

    // The result is the larger of the size passed in and the bytes found in the folder tree, and
    // never drops below zero in these cases.
    void mergeBytesCountWorkspaceFiles() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("sub"));
        QFile a(dir.filePath(QStringLiteral("a.part")));
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write(QByteArray(3000, 'x'));
        // Closing flushes Qt's write buffer, so the file has its full size on disk before it is
        // measured.
        a.close();
        QFile b(dir.filePath(QStringLiteral("sub/b.m4a")));
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write(QByteArray(2000, 'x'));
        b.close();
        // The link points at a.part and must not be counted, or the sum would be 8000 instead of
        // 3000 + 2000.
        QVERIFY(QFile::link(a.fileName(), dir.filePath(QStringLiteral("link"))));
        QCOMPARE(waitTask(PostProcessingBudget::mergeBudgetBytes(100, dir.path())), qint64(5000));
        QCOMPARE(waitTask(PostProcessingBudget::mergeBudgetBytes(9000, dir.path())), qint64(9000));
        // A negative size together with a folder that does not exist gives zero rather than an
        // error.
        QCOMPARE(waitTask(PostProcessingBudget::mergeBudgetBytes(-4, dir.filePath(QStringLiteral("gone")))),
                 qint64(0));
    }
};

KORVEL_TEST_CLASS(PreflightAndBudgetTest);
#include "tst_preflight_and_budget.moc"
