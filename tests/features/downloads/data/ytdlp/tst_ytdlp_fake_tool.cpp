/*
 * Runs the yt-dlp download source against small shell scripts that play the tool, and checks how
 * each run ends. fakeTool writes a script, FakeRun wires it into a YtDlpFixture, and drain
 * collects the events of the download stream for the checks. The tests that stop a run first wait
 * until the source reports it as stoppable, act on it by its download id, and drain the stream
 * last. Whatever the tool does, one terminal event is expected.
 */
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// A stand-in for yt-dlp: `body` runs with $final set to the file the real
// tool would write its output path into.
QString fakeTool(const QString& folder, const QString& name, const QString& body) {
    // The script first walks its arguments to find the one after `after_move:filepath`. With
    // `after_move:filepath /w/p`, the first word sets take to 1 and the second becomes $final. The
    // check of take stands before the match, as otherwise the marker word would be taken for the
    // path itself. Without the marker $final stays empty.
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral("#!/bin/sh\n"
                              "final=''\n"
                              "take=0\n"
                              "for a in \"$@\"; do\n"
                              "  if [ \"$take\" = 1 ]; then final=\"$a\"; take=0; fi\n"
                              "  if [ \"$a\" = after_move:filepath ]; then take=1; fi\n"
                              "done\n")
                   .toUtf8() +
               body.toUtf8() + "\n");
    file.close();
    // The owner's execute bit is needed because the file is started as a program through its
    // `#!/bin/sh` line.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A fixture whose tool registry names the script made from `body`. Members are destroyed in
// reverse order, so fx goes before the folder its tool lies in; swapping the two would delete the
// script under a source that is still alive.
struct FakeRun {
    QTemporaryDir scripts;
    std::unique_ptr<YtDlpFixture> fx;
    explicit FakeRun(const QString& body) {
        fx = std::make_unique<YtDlpFixture>(
            std::make_shared<FixedToolRegistry>(fakeTool(scripts.path(), QStringLiteral("yt-dlp"), body)));
    }
};
} // namespace

class YtDlpFakeToolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is a script body with the error type and a part of the message it must end in. The
    // type travels as an int and is cast back in the test.
    void hostileOutputEndsInOneError_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("bot wall") << "echo \"ERROR: [youtube] x: Sign in to confirm you're not a bot\" >&2; exit 1"
                                  << int(YtDlpErrorType::botWall) << "[youtube] x: Sign in to confirm you're not a bot";
        // Ten million letters with no line break between them come first on stdout. The short
        // error on stderr must still be found and become the message.
        QTest::newRow("10 MB line") << "head -c 10000000 /dev/zero | tr '\\0' a; echo; echo 'ERROR: boom' >&2; exit 1"
                                    << int(YtDlpErrorType::unknown) << "boom";
        // No ERROR line is printed here, so the message has to be made from the exit code.
        QTest::newRow("binary bytes") << "head -c 65536 /dev/urandom; echo; exit 2" << int(YtDlpErrorType::unknown)
                                      << "yt-dlp exited with code 2";
        // The tool exits with 0, yet the run fails, because 200000 lines are more output than is
        // accepted.
        QTest::newRow("flood") << "seq 1 200000 | sed 's/^/[download] /'; exit 0" << int(YtDlpErrorType::unknown)
                               << "ContainedProcessOutputOverflow";
        // The script names a file that exists but lies elsewhere. A zero exit code and a readable
        // path are not enough; the path must be inside the run's workspace.
        QTest::newRow("output outside the workspace") << "echo /etc/passwd > \"$final\"; exit 0"
                                                      << int(YtDlpErrorType::unknown) << "outside its workspace";
        QTest::newRow("no output file") << "exit 0" << int(YtDlpErrorType::unknown) << "without an output file";
    }
    void hostileOutputEndsInOneError() {
        QFETCH(QString, body);
        QFETCH(int, type);
        QFETCH(QString, message);
        FakeRun fake(body);
        const auto run = drain(fake.fx->source->downloadWithProgress(fake.fx->request(QStringLiteral("http://127.0.0.1:1/x"))));
        // The failure has to come as an event of the stream; an exception out of the stream itself
        // would show up here.
        QCOMPARE(run.streamError, QString());
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.error());
        // Compared by name, so that a mismatch prints readable text and not two numbers.
        QCOMPARE(toString(run.error()->type()), toString(YtDlpErrorType(type)));
        QVERIFY2(run.error()->message().contains(message), qPrintable(run.error()->message()));
        // A failed run must leave nothing behind where the user would look for the download.
        QVERIFY(QDir(fake.fx->saveFolder).isEmpty());
    }

    void hangingToolIsCancelled() {
        // exec puts sleep in the place of the shell, so the process the source started is the one
        // that hangs and no child of it is left over when it is ended.
        FakeRun fake(QStringLiteral("echo '[download] started'; exec sleep 1000"));
        QString workspace;
        auto request = fake.fx->request(QStringLiteral("http://127.0.0.1:1/x"), 11);
        // The workspace path is known only once the run has made it. The callback stores it in a
        // local by reference, so that local has to outlive the run.
        request.onWorkspace = [&workspace](QString folder) -> QCoro::Task<> {
            workspace = folder;
            co_return;
        };
        const auto stream = fake.fx->source->downloadWithProgress(request);
        // Spins the event loop until the run can be stopped; cancelling at once could come before
        // there is a process to end. It also shows that the download proceeds before anybody
        // drains the stream.
        QTRY_VERIFY(fake.fx->source->canStopForRestart(11));
        QVERIFY(fake.fx->source->ownsDownloadWork(11));
        // A retry must not be prepared while the first run still owns the id, or two runs could
        // work on one download.
        QVERIFY(!fake.fx->source->prepareRetryAfterCancellation(11));
        QVERIFY(waitTask(fake.fx->source->cancelByDownloadId(11, true)));
        const auto run = drain(stream);
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.has<YtDlpDownloadCancelled>());
        // The cancel has to end the tool itself, not just the stream; a sleep of 1000 seconds
        // would otherwise still be found.
        QVERIFY(processesWith(workspace).isEmpty());
        // Asked to, the cancel keeps the workspace.
        QVERIFY(QFileInfo(workspace).isDir());
        QVERIFY(!fake.fx->source->ownsDownloadWork(11));
    }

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
        // Destroying the source stands for the application's shutdown. The stream is held
        // separately and must still deliver its terminal event afterwards, here an interruption
        // and not a cancel.
        fake.fx->source.reset();
        const auto run = drain(stream);
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.has<YtDlpDownloadInterrupted>());
        QVERIFY(processesWith(workspace).isEmpty());
    }

    void stopForRestartEndsAsPaused() {
        FakeRun fake(QStringLiteral("exec sleep 1000"));
        const auto stream = fake.fx->source->downloadWithProgress(fake.fx->request(QStringLiteral("http://127.0.0.1:1/x"), 12));
        QTRY_VERIFY(fake.fx->source->canStopForRestart(12));
        QVERIFY(waitTask(fake.fx->source->stopForRestartByDownloadId(12)));
        const auto run = drain(stream);
        QCOMPARE(run.terminalCount(), 1);
        // The same hanging script ends in three ways, depending on who stops it: cancelled by id,
        // interrupted by the source's end, or paused for a restart.
        QVERIFY(run.has<YtDlpDownloadPaused>());
    }

    void cookieSnapshotReachesTheToolOnlyWhenAllowed() {
        QTemporaryDir scripts;
        const QString seen = QDir(scripts.path()).filePath(QStringLiteral("seen.txt"));
        // The script copies the file named after `--cookies` while it runs, so the test need not
        // rely on that file outliving the run. take is reset first because the common head of the
        // script has used it too. The script always exits with 1, as the outcome of the download
        // plays no part here.
        const QString tool = fakeTool(scripts.path(), QStringLiteral("yt-dlp"),
                                      QStringLiteral("take=0\n"
                                                     "for a in \"$@\"; do\n"
                                                     "  if [ \"$take\" = 1 ]; then cat \"$a\" > '%1'; take=0; fi\n"
                                                     "  if [ \"$a\" = --cookies ]; then take=1; fi\n"
                                                     "done\n"
                                                     "exit 1")
                                          .arg(seen));
        QStringList askedFor;
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(tool),
                        [&askedFor](QString url) -> QCoro::Task<std::optional<QString>> {
                            askedFor << url;
                            co_return QStringLiteral("snapshot-cookie-text");
                        });
        auto request = fx.request(QStringLiteral("http://127.0.0.1:1/x"), 14);
        request.options.allowCookieSnapshot = false;
        drain(fx.source->downloadWithProgress(request));
        // Without permission the cookies are not even asked for, and the tool gets no cookie file:
        // seen.txt was never written.
        QVERIFY(askedFor.isEmpty());
        QVERIFY(!QFileInfo::exists(seen));
        request.options.allowCookieSnapshot = true;
        drain(fx.source->downloadWithProgress(request));
        // One entry, so the refused first run did not ask later on and the second asked once, for
        // its own address.
        QCOMPARE(askedFor, QStringList{request.url});
        QFile copy(seen);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("snapshot-cookie-text"));
    }

    void missingToolIsBinaryNotFound() {
        // Both tools are absent from the registry, so the run must fail with a type of its own
        // before any process starts.
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(std::nullopt, std::nullopt));
        const auto run = drain(fx.source->downloadWithProgress(fx.request(QStringLiteral("http://127.0.0.1:1/x"))));
        QVERIFY(run.error());
        QCOMPARE(toString(run.error()->type()), QStringLiteral("binaryNotFound"));
        QVERIFY(!waitTask(fx.source->ensureFFmpegOrRepair()));
        // The one repair counted covers both calls above. The repair is tried and still brings no
        // tool, so the answer stays false.
        QCOMPARE(fx.tools->repairs, 1);
    }
};

KORVEL_TEST_CLASS(YtDlpFakeToolTest);
#include "tst_ytdlp_fake_tool.moc"
