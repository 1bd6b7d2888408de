/*
 * Runs the download source against small shell scripts that play the part of yt-dlp, and checks
 * how a run ends, what it publishes and what it leaves behind. A test writes a script, hands it to
 * a YtDlpFixture, builds a request and drains the event stream from downloadWithProgress. Scripts
 * answer through stdout, stderr, the exit code and the path they write to $final, and some leave
 * files beside themselves as evidence of how they were called. Tests that stop a running tool
 * first wait for canStopForRestart, then drain the stream. Policy lookup and a missing tool are
 * checked without a script.
 */
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/ytdlp/data/recovery/youtube_recovery_receipt.h"
#include "features/ytdlp/data/ytdlp/youtube_recovery_records.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"
#include "ytdlp_required_parts.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// The in-app browser's cookie text, always the same, and the URLs asked for it.
class RecordingCookieTexts final : public InAppCookieTexts {
public:
    // The url is taken by value, so the coroutine frame owns its copy. The call is recorded before
    // the text is returned, which lets a test tell "never asked" from "asked, but the text was not
    // used".
    QCoro::Task<std::optional<QString>> textFor(QString url) const override {
        askedFor << url;
        co_return QStringLiteral("snapshot-cookie-text");
    }
    // Mutable because textFor is const and still has to add to the list.
    mutable QStringList askedFor;
};

// A yt-dlp whose first `refusals` runs add 4096 bytes to the workspace's
// partial and are refused with HTTP 403; a later run reports progress past
// them and finishes the file.
// Sets $ws to the workspace yt-dlp is told to write into.
const QString kFindWorkspace = QStringLiteral("ws=''; take=0\n"
                                              "for a in \"$@\"; do\n"
                                              "  if [ \"$take\" = 1 ]; then ws=\"$a\"; take=0; fi\n"
                                              "  if [ \"$a\" = -P ]; then take=1; fi\n"
                                              "done\n");

// The run count is kept in a file beside the script because each run is a new shell. With refusals
// = 2, runs 1 and 2 append 4096 bytes each and exit 1; run 3 finds 8192 bytes, reports 8193 as
// progress and renames the partial to the finished file. The bytes add up only if the runs are
// given the same workspace.
QString refusedThenFinishes(const QString& folder, int refusals) {
    // The arg call binds tighter than the +, so it fills %1 in the second literal only and leaves
    // kFindWorkspace untouched.
    return fakeTool(folder, QStringLiteral("yt-dlp"),
                    kFindWorkspace +
                    QStringLiteral("n=$(cat \"$0.count\" 2>/dev/null || echo 0); n=$((n+1)); echo $n > \"$0.count\"\n"
                                   "if [ $n -le %1 ]; then\n"
                                   "  head -c 4096 /dev/zero >> \"$ws/video.mp4.part\"\n"
                                   "  echo 'ERROR: unable to download video data: HTTP Error 403: Forbidden' >&2; exit 1\n"
                                   "fi\n"
                                   "size=$(wc -c < \"$ws/video.mp4.part\")\n"
                                   "echo \"[korvel-progress]downloading|$((size+1))|1000000|NA|1000|5\"\n"
                                   "mv \"$ws/video.mp4.part\" \"$ws/video.mp4\"; echo \"$ws/video.mp4\" > \"$final\"; exit 0")
                        .arg(refusals));
}

// Reads the counter that refusedThenFinishes writes as "$0.count", so folder must be the one that
// script was created in. A missing file gives 0, which means the tool was never started.
int runsOf(const QString& folder) {
    QFile count(QDir(folder).filePath(QStringLiteral("yt-dlp.count")));
    return count.open(QIODevice::ReadOnly) ? count.readAll().trimmed().toInt() : 0;
}

// Keeps a script and the fixture that runs it together. The order of the members matters: they are
// destroyed in reverse, so the fixture and its source are gone before the folder holding the
// script is removed.
struct FakeRun {
    QTemporaryDir scripts;
    std::unique_ptr<YtDlpFixture> fx;
    explicit FakeRun(const QString& body) {
        fx = std::make_unique<YtDlpFixture>(
            std::make_shared<FixedToolRegistry>(fakeTool(scripts.path(), QStringLiteral("yt-dlp"), body)));
    }
};
} // namespace

// Qt Test calls a slot once per row of the slot with the same name plus _data. Each call builds
// its own fixture, so no download, count or workspace carries over between rows.
class YtDlpFakeToolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is a script body, the error type it must end in and a piece of the message. The
    // type travels as an int and is turned back into the enum for the comparison.
    void hostileOutputEndsInOneError_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        // The exit code is 1 here as in the next row, so it has to be the error text that selects
        // botWall over unknown.
        QTest::newRow("bot wall") << "echo \"ERROR: [youtube] x: Sign in to confirm you're not a bot\" >&2; exit 1"
                                  << int(YtDlpErrorType::botWall) << "[youtube] x: Sign in to confirm you're not a bot";
        // Ten million bytes arrive before the first newline. The error on stderr must still be
        // found after a line of that length.
        QTest::newRow("10 MB line") << "head -c 10000000 /dev/zero | tr '\\0' a; echo; echo 'ERROR: boom' >&2; exit 1"
                                    << int(YtDlpErrorType::unknown) << "boom";
        // With no ERROR line to quote, the message falls back to the exit code, here 2.
        QTest::newRow("binary bytes") << "head -c 65536 /dev/urandom; echo; exit 2" << int(YtDlpErrorType::unknown)
                                      << "yt-dlp exited with code 2";
        // The tool exits with 0, yet the run must fail because of how much it printed. The 200,000
        // lines come to about 3.5 MB, less than the single long line above, which is expected to
        // end with its own error instead.
        QTest::newRow("flood") << "seq 1 200000 | sed 's/^/[download] /'; exit 0" << int(YtDlpErrorType::unknown)
                               << "ContainedProcessOutputOverflow";
        // Exit code 0 is not enough: the reported path must also lie inside the run's workspace,
        // or a tool could have a file from elsewhere published.
        QTest::newRow("output outside the workspace") << "echo /etc/passwd > \"$final\"; exit 0"
                                                      << int(YtDlpErrorType::unknown) << "outside its workspace";
        QTest::newRow("no output file") << "exit 0" << int(YtDlpErrorType::unknown) << "without an output file";
        // The shell kills itself with SIGKILL, so there is neither an error line nor an ordinary
        // exit code to report. The expected text is cut short and holds only the start of the
        // wording.
        QTest::newRow("dies mid-merge") << "echo '[Merger] Merging formats into \"x.mp4\"'; kill -9 $$"
                                        << int(YtDlpErrorType::unknown) << "yt-dlp e";
    }
    void hostileOutputEndsInOneError() {
        QFETCH(QString, body);
        QFETCH(int, type);
        QFETCH(QString, message);
        FakeRun fake(body);
        const auto run = drain(fake.fx->source->downloadWithProgress(fake.fx->request(QStringLiteral("http://127.0.0.1:1/x"))));
        // The failure has to arrive as the one terminal event of the stream; a stream that breaks
        // off with an error of its own does not count.
        QCOMPARE(run.streamError, QString());
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.error());
        QCOMPARE(toString(run.error()->type()), toString(YtDlpErrorType(type)));
        QVERIFY2(run.error()->message().contains(message), qPrintable(run.error()->message()));
        // Nothing may reach the save folder from a failed run, not even from the scripts that exit
        // with 0.
        QVERIFY(QDir(fake.fx->saveFolder).isEmpty());
    }

    // The finished file goes through the media output journal: a name that
    // no frozen source may carry is still the published name, and a delivery
    // that failed is made later from the verified output the journal kept.
    void theOutputIsJournalledAndDeliveredUnderItsName() {
        QTemporaryDir scripts;
        QVERIFY(!makeClip(scripts.path()).isEmpty());
        const QString clip = QDir(scripts.path()).filePath(QStringLiteral("source-clip.mp4"));
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(fakeTool(
            scripts.path(), QStringLiteral("yt-dlp"),
            kFindWorkspace + QStringLiteral("cp '%1' \"$ws/Talk: Part.1.mp4\"\n"
                                            "echo \"$ws/Talk: Part.1.mp4\" > \"$final\"; exit 0")
                                 .arg(clip))));
        // An ordinary file now sits where the save folder should be. No directory can be created
        // or written at that path, so the delivery fails although the tool itself succeeded.
        QDir(fx.saveFolder).removeRecursively();
        QFile blocker(fx.saveFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString workspace;
        auto request = fx.request(QStringLiteral("http://127.0.0.1:1/talk"), 19);
        // The callback is how the test learns the workspace path. It writes through a reference,
        // so the local string has to outlive the drains below.
        request.onWorkspace = [&workspace](QString folder) -> QCoro::Task<> {
            workspace = folder;
            co_return;
        };
        const auto failed = drain(fx.source->downloadWithProgress(request));
        QVERIFY(failed.error());
        MediaRecovery recovery = MediaRecovery::invalid;
        const QString saveFolder = fx.saveFolder;
        // The lease is taken for id 19, the same id the request used. The result is copied out
        // through the captured reference before waitTask returns.
        waitTask(MediaOutputCheckpoint::withLease(
            workspace, 19, [&recovery, saveFolder](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                recovery = co_await c->recover(saveFolder);
            }));
        QCOMPARE(toString(recovery), QStringLiteral("deliverVerifiedOutput"));

        // With the blocker removed nothing exists at the path, so the second run also has to
        // create the save folder.
        QVERIFY(QFile::remove(fx.saveFolder));
        // Naming the old workspace is what ties this run to the output kept by the first one.
        request.options.existingTempDir = workspace;
        const auto delivered = drain(fx.source->downloadWithProgress(request));
        QVERIFY2(delivered.complete(), delivered.error() ? qPrintable(delivered.error()->toString()) : "none");
        QCOMPARE(delivered.complete()->outputPath, QDir(fx.saveFolder).filePath(QStringLiteral("Talk: Part.1.mp4")));
        QFile published(delivered.complete()->outputPath);
        QFile original(clip);
        QVERIFY(published.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(published.readAll(), original.readAll());
        // Hidden files are listed too, so a temporary file left over from publishing would fail
        // the comparison.
        QCOMPARE(QDir(fx.saveFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Talk: Part.1.mp4")});
        // The failed run had to keep its workspace for the retry; once the file is delivered the
        // workspace must be gone.
        QVERIFY(!QFileInfo::exists(workspace));
    }

    // The HLS fallback of a refused transfer never writes under the name of
    // the partial it falls back from.
    void theHlsFallbackWritesApartFromThePartialItFallsBackFrom() {
        FakeRun fake(kFindWorkspace + QStringLiteral("printf hls > \"$ws/clip.mp4.part\"\n"
                                                     "echo 'ERROR: unable to download video data: HTTP Error 403: "
                                                     "Forbidden' >&2; exit 1"));
        auto request = fake.fx->request(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"), 23);
        request.options.youtubeAttempt = YouTubeAttemptPolicy::builtin(QStringLiteral("2023.03.04"))
                                             .hlsFallbackAttempt(true, YouTubeAuthMode::anonymous, false);
        request.options.youtubeRecoveryChainId = QStringLiteral("chain-0001-abcd");
        request.options.youtubeProcessAttemptIndex = 1;
        request.options.youtubeHlsFallback = true;
        QString workspace;
        request.onWorkspace = [&workspace](QString folder) -> QCoro::Task<> {
            // The partial is planted here because this is where the test first learns the path.
            workspace = folder;
            QFile dash(QDir(folder).filePath(QStringLiteral("clip.mp4.part")));
            if (dash.open(QIODevice::WriteOnly))
                dash.write("dash");
            co_return;
        };
        const auto run = drain(fake.fx->source->downloadWithProgress(request));
        QVERIFY(run.error());
        QFile dash(QDir(workspace).filePath(QStringLiteral("clip.mp4.part")));
        QFile hls(QDir(workspace).filePath(QStringLiteral("hls-fallback/clip.mp4.part")));
        QVERIFY(dash.open(QIODevice::ReadOnly) && hls.open(QIODevice::ReadOnly));
        QCOMPARE(dash.readAll(), QByteArray("dash"));
        QCOMPARE(hls.readAll(), QByteArray("hls"));
    }

    // Cancels a run whose tool would otherwise sleep for 1000 seconds. Because of exec, sleep
    // replaces the shell and keeps its process id, so there is no separate child to outlive the
    // script.
    void hangingToolIsCancelled() {
        FakeRun fake(QStringLiteral("echo '[download] started'; exec sleep 1000"));
        QString workspace;
        auto request = fake.fx->request(QStringLiteral("http://127.0.0.1:1/x"), 11);
        request.onWorkspace = [&workspace](QString folder) -> QCoro::Task<> {
            workspace = folder;
            co_return;
        };
        const auto stream = fake.fx->source->downloadWithProgress(request);
        // Waits until the run can really be stopped; cancelling earlier would test a download that
        // has not reached its tool. The stream is not drained until after the cancel, since
        // draining first would wait for the sleep to end.
        QTRY_VERIFY(fake.fx->source->canStopForRestart(11));
        QVERIFY(fake.fx->source->ownsDownloadWork(11));
        // A retry may not be prepared while the cancelled id still has work running under it.
        QVERIFY(!fake.fx->source->prepareRetryAfterCancellation(11));
        QVERIFY(waitTask(fake.fx->source->cancelByDownloadId(11, true)));
        const auto run = drain(stream);
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.has<YtDlpDownloadCancelled>());
        QVERIFY(processesWith(workspace).isEmpty());
        // Asked to, the cancel keeps the workspace.
        QVERIFY(QFileInfo(workspace).isDir());
        // Ownership must end with the run, even though the workspace is kept.
        QVERIFY(!fake.fx->source->ownsDownloadWork(11));
    }

    // Destroys the source in the middle of a run. The stream is still held by the test and must
    // deliver its last event after the source is gone, and that event is an interruption, not a
    // cancel or an error.
    void shutdownInterruptsTheRun() {
        FakeRun fake(QStringLiteral("exec sleep 1000"));
        QString workspace;
        auto request = fake.fx->request(QStringLiteral("http://127.0.0.1:1/x"), 13);
        request.onWorkspace = [&workspace](QString folder) -> QCoro::Task<> {
            workspace = folder;
            co_return;
        };
        const auto stream = fake.fx->source->downloadWithProgress(request);
        QTRY_VERIFY(fake.fx->source->canStopForRestart(13));
        fake.fx->source.reset();
        const auto run = drain(stream);
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.has<YtDlpDownloadInterrupted>());
        QVERIFY(processesWith(workspace).isEmpty());
    }

    // The same endless tool as in the shutdown case, but stopped on request, so the terminal event
    // is a pause. Callers can thus tell the three ways of stopping apart by the event type.
    void stopForRestartEndsAsPaused() {
        FakeRun fake(QStringLiteral("exec sleep 1000"));
        const auto stream = fake.fx->source->downloadWithProgress(fake.fx->request(QStringLiteral("http://127.0.0.1:1/x"), 12));
        QTRY_VERIFY(fake.fx->source->canStopForRestart(12));
        QVERIFY(waitTask(fake.fx->source->stopForRestartByDownloadId(12)));
        const auto run = drain(stream);
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.has<YtDlpDownloadPaused>());
    }

    // Checks both ends: whether the cookie text was asked for, and whether the tool was given it.
    // The script copies the file named after --cookies while it runs, so the check does not depend
    // on that file still existing afterwards. It exits with 1 in either case, as the outcome of
    // the download does not matter here.
    void cookieSnapshotReachesTheToolOnlyWhenAllowed() {
        QTemporaryDir scripts;
        const QString seen = QDir(scripts.path()).filePath(QStringLiteral("seen.txt"));
        const QString tool = fakeTool(scripts.path(), QStringLiteral("yt-dlp"),
                                      QStringLiteral("take=0\n"
                                                     "for a in \"$@\"; do\n"
                                                     "  if [ \"$take\" = 1 ]; then cat \"$a\" > '%1'; take=0; fi\n"
                                                     "  if [ \"$a\" = --cookies ]; then take=1; fi\n"
                                                     "done\n"
                                                     "exit 1")
                                          .arg(seen));
        const auto cookies = std::make_shared<RecordingCookieTexts>();
        // A reference into the shared object, so it shows requests made after this line as well.
        const QStringList& askedFor = cookies->askedFor;
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(tool), cookies);
        auto request = fx.request(QStringLiteral("http://127.0.0.1:1/x"), 14);
        // The run without permission comes first. In the other order seen.txt would already exist,
        // and its absence could prove nothing.
        request.options.allowCookieSnapshot = false;
        drain(fx.source->downloadWithProgress(request));
        QVERIFY(askedFor.isEmpty());
        QVERIFY(!QFileInfo::exists(seen));
        request.options.allowCookieSnapshot = true;
        drain(fx.source->downloadWithProgress(request));
        // Exactly one request, made for the download's own URL.
        QCOMPARE(askedFor, QStringList{request.url});
        QFile copy(seen);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("snapshot-cookie-text"));
    }

    // A download presents the bound browser identity unless its request
    // names its own.
    void aRunPresentsABrowserIdentity_data() {
        QTest::addColumn<std::optional<QString>>("requested");
        QTest::addColumn<QString>("presented");
        QTest::newRow("none named") << std::optional<QString>()
                                    << QString::fromLatin1(FixedUserAgent::kAgent);
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  "))
                               << QString::fromLatin1(FixedUserAgent::kAgent);
        QTest::newRow("its own") << std::optional<QString>(QStringLiteral("Own/2.0"))
                                 << QStringLiteral("Own/2.0");
    }
    // The script stores the argument that follows --user-agent. It uses printf without a newline,
    // so the file can be compared byte for byte.
    void aRunPresentsABrowserIdentity() {
        QFETCH(std::optional<QString>, requested);
        QFETCH(QString, presented);
        QTemporaryDir scripts;
        const QString seen = QDir(scripts.path()).filePath(QStringLiteral("agent.txt"));
        const QString tool =
            fakeTool(scripts.path(), QStringLiteral("yt-dlp"),
                     QStringLiteral("take=0\n"
                                    "for a in \"$@\"; do\n"
                                    "  if [ \"$take\" = 1 ]; then printf %s \"$a\" > '%1'; take=0; fi\n"
                                    "  if [ \"$a\" = --user-agent ]; then take=1; fi\n"
                                    "done\n"
                                    "exit 1")
                         .arg(seen));
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(tool));
        auto request = fx.request(QStringLiteral("http://127.0.0.1:1/x"), 15);
        request.options.userAgent = requested;
        drain(fx.source->downloadWithProgress(request));
        QFile agent(seen);
        QVERIFY(agent.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(agent.readAll()), presented);
    }

    // The remote configuration's policy for the installed release holds over
    // the built-in one; without one the built-in policy does.
    void theRemotePolicyHoldsOverTheBuiltIn() {
        // Starts as a copy of the built-in policy; the source and revision 9 are the marks by
        // which the result is recognised.
        YouTubeAttemptPolicy remote = YouTubeAttemptPolicy::builtin(QStringLiteral("2023.03.04"));
        remote.source = YouTubePolicySource::remoteFresh;
        remote.revision = 9;
        const auto policies = std::make_shared<FixedRemotePolicies>(remote);
        // The third argument changes the dependencies before the source is built, which is how the
        // fixed policies get in.
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(), {},
                        [policies](YtDlpDataSource::Dependencies& deps) { deps.youtubePolicies = policies; });
        const YouTubeAttemptPolicy resolved = waitTask(fx.source->resolveYouTubeAttemptPolicy());
        QCOMPARE(resolved.revision, 9);
        QVERIFY(resolved.source == YouTubePolicySource::remoteFresh);
        // One lookup, and for the installed release rather than for just any policy.
        QCOMPARE(policies->asked, QStringList{QStringLiteral("2023.03.04")});

        YtDlpFixture builtin;
        const YouTubeAttemptPolicy fallback = waitTask(builtin.source->resolveYouTubeAttemptPolicy());
        QVERIFY(fallback.source == YouTubePolicySource::builtin);
        QCOMPARE(fallback.ytdlpRelease, QStringLiteral("2023.03.04"));
    }

    // A YouTube transfer refused with HTTP 403 after bytes arrived is run
    // again in its workspace, at most three times; the process-wide map shows
    // the recovery until progress passes the bytes it had.
    void refusedYouTubeTransferRecovers_data() {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("completes");
        QTest::newRow("recovers") << 2 << 3 << true;
        QTest::newRow("recoveries used up") << 4 << 4 << false;
    }
    void refusedYouTubeTransferRecovers() {
        QFETCH(int, refusals);
        QFETCH(int, runs);
        QFETCH(bool, completes);
        QTemporaryDir scripts;
        // Without ffmpeg the file is published as yt-dlp left it.
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(refusedThenFinishes(scripts.path(), refusals), std::nullopt));
        QList<QMap<qint64, int>> seen;
        const auto recovery = fx.source->httpRecovery();
        // The signal is used only as a moment to read the map, so seen becomes the list of states
        // the map went through.
        connect(recovery.get(), &YouTubeHttpRecovery::changed, this,
                [&seen, recovery] { seen.append(recovery->active()); });
        auto request = fx.request(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"), 21);
        // Gives the request the same base name, video, that the script writes.
        request.outputTemplate = QStringLiteral("video.%(ext)s");
        const auto run = drain(fx.source->downloadWithProgress(request));
        QCOMPARE(run.terminalCount(), 1);
        QCOMPARE(runsOf(scripts.path()), runs);
        QVERIFY(recovery->active().isEmpty());
        QCOMPARE(seen.first(), (QMap<qint64, int>{{21, 1}}));
        if (completes) {
            QVERIFY(run.complete());
            QCOMPARE(QFileInfo(run.complete()->outputPath).size(), qint64(8192));
            // Traced for two refusals: the first sets {21: 1}, the second {21: 2}, and the third
            // run's progress of 8193 passes the 8192 bytes already there, which empties the map.
            QCOMPARE(seen, (QList<QMap<qint64, int>>{{{21, 1}}, {{21, 2}}, {}}));
        } else {
            QVERIFY(run.error());
            // Tells the caller that the repeats were already spent here, so it need not start its
            // own.
            QCOMPARE(run.error()->metadata().value("youtube_http_recovery_handled").toBool(), true);
            QCOMPARE(run.error()->metadata().value("partial_bytes").toLongLong(), qint64(4 * 4096));
            // Three recoveries and then the clearing of the map; the entry is removed on failure
            // as well.
            QCOMPARE(seen.size(), 4);
        }
    }

    // Refusals of other sites are the caller's to handle.
    void otherRefusalsAreNotRecovered() {
        QTemporaryDir scripts;
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(refusedThenFinishes(scripts.path(), 1)));
        auto request = fx.request(QStringLiteral("http://127.0.0.1:1/video"), 22);
        const auto run = drain(fx.source->downloadWithProgress(request));
        QVERIFY(run.error());
        QCOMPARE(runsOf(scripts.path()), 1);
        QVERIFY(!run.error()->metadata().contains("youtube_http_recovery_handled"));
    }

    // A resumed workspace whose receipt belongs to the download starts from
    // the checkpoint its last attempt kept; one that cannot be put back fails.
    void resumedWorkspaceStartsFromItsCheckpoint_data() {
        QTest::addColumn<QByteArray>("checkpoint");
        QTest::addColumn<bool>("restores");
        QTest::newRow("intact") << QByteArray("GOODDATA") << true;
        QTest::newRow("shorter than recorded") << QByteArray("GOOD") << false;
    }
    void resumedWorkspaceStartsFromItsCheckpoint() {
        QFETCH(QByteArray, checkpoint);
        QFETCH(bool, restores);
        QTemporaryDir scripts;
        // The tool publishes whatever partial it finds, so the content of the result shows which
        // bytes it started from. It also creates "$0.ran", which proves whether it was started at
        // all.
        const QString tool = fakeTool(scripts.path(), QStringLiteral("yt-dlp"),
                                      kFindWorkspace + QStringLiteral(": > \"$0.ran\"\n"
                                                                      "cp \"$ws/v.mp4.part\" \"$ws/v.mp4\"\n"
                                                                      "echo \"$ws/v.mp4\" > \"$final\"; exit 0"));
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(tool, std::nullopt), {},
                        [](YtDlpDataSource::Dependencies& deps) {
                            deps.recoveryRecords = std::make_shared<YouTubeRecoveryRecords>();
                        });
        // The folder is made through the source's own workspaces for id 23. The receipt and the
        // request below use the same id, which makes the receipt belong to this download.
        fx.source->workspaces().ensureRoot();
        const QString workspace = fx.source->workspaces().createAttemptFolder(23);
        // A QVERIFY that fails in here returns from the lambda only. The file is flushed and
        // closed when it goes out of scope, before the next step reads it.
        const auto write = [&workspace](const char* name, const QByteArray& bytes) {
            QFile file(QDir(workspace).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // Differs from the checkpoint in content and length, so a run that skipped the restore
        // would publish these bytes and be noticed.
        write("v.mp4.part", "stale-bytes");
        write("v.mp4.part.korvel-checkpoint", checkpoint);
        YouTubeRecoveryAttemptReceipt attempt;
        attempt.authMode = QStringLiteral("anonymous");
        attempt.executionKey = QStringLiteral("yt:anon:web");
        attempt.engineRevision = QStringLiteral("yt-dlp:2023.03.04:no-pot");
        attempt.partialBytes = 8;
        attempt.identity.videoId = QStringLiteral("abcdefghijk");
        attempt.identity.formats << YouTubeSelectedFormatIdentity{"137", "direct_http", "mp4", "avc1", "none"};
        // Links the partial to the copy kept of it and to the size that copy must have.
        attempt.checkpoints << YouTubeRecoveryCheckpointEntry{"v.mp4.part", "v.mp4.part.korvel-checkpoint", 8};
        QVERIFY(waitTask(YouTubeRecoveryReceipt::appendAttemptAtomic(attempt, workspace, 23,
                                                                     QStringLiteral("chain_0001"))));

        auto request = fx.request(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"), 23);
        request.outputTemplate = QStringLiteral("v.%(ext)s");
        request.options.existingTempDir = workspace;
        const auto run = drain(fx.source->downloadWithProgress(request));
        QCOMPARE(run.terminalCount(), 1);
        if (restores) {
            QVERIFY2(run.complete(), run.error() ? qPrintable(run.error()->toString()) : "no completion");
            QFile published(run.complete()->outputPath);
            QVERIFY(published.open(QIODevice::ReadOnly));
            QCOMPARE(published.readAll(), QByteArray("GOODDATA"));
        } else {
            QVERIFY(run.error());
            QCOMPARE(run.error()->message(), QStringLiteral("The saved YouTube recovery state could not be validated."));
            QCOMPARE(run.error()->metadata().value("youtube_recovery_checkpoint_valid").toBool(), false);
            // The refusal has to come before the tool starts, or it would go on from bytes that
            // were not verified.
            QVERIFY(!QFileInfo::exists(tool + QStringLiteral(".ran")));
        }
    }

    // Neither yt-dlp nor ffmpeg is found. The download ends with an error of its own type, and
    // asking for ffmpeg makes one repair attempt and still answers false.
    void missingToolIsBinaryNotFound() {
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(std::nullopt, std::nullopt));
        const auto run = drain(fx.source->downloadWithProgress(fx.request(QStringLiteral("http://127.0.0.1:1/x"))));
        QVERIFY(run.error());
        QCOMPARE(toString(run.error()->type()), QStringLiteral("binaryNotFound"));
        QVERIFY(!waitTask(fx.source->ensureFFmpegOrRepair()));
        QCOMPARE(fx.tools->repairs, 1);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
KORVEL_TEST_CLASS(YtDlpFakeToolTest);
#include "tst_ytdlp_fake_tool.moc"
