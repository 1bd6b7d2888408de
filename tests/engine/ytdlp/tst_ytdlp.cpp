/*
 * Tests how the engine talks to yt-dlp: the arguments it builds, the progress lines it reads back
 * and the kind of error it makes of a failure. Some tests run the installed yt-dlp, one against a
 * local HTTP server with a clip made by ffmpeg. Others put a small shell script in its place, to
 * record the arguments or to hang until the time limit. YtDlpClient reports failures as
 * EngineError, so those tests check its message and causes.
 */
#include "engine/common/engine_error.h"
#include "engine/process/captured_run.h"
#include "engine/ytdlp_progress/progress_line_parser.h"
#include "engine/ytdlp/ytdlp_client.h"
#include "support/local_http_server.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>

using namespace korvel::engine;

class YtDlpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The `total` column holds a plain number, so -1 stands for a line that gives no total. Rows
    // with `parsed` false fill the other columns only because each needs a value.
    void progressLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("total");
        // 250 of 1000 bytes gives 25 percent.
        QTest::newRow("template") << "[korvel-progress]downloading|250|1000|NA|10.5|3" << true << 25.0
                                  << "downloading" << qint64(1000);
        // The total is NA, so the estimate of 2000 is used: 500 of it is again 25 percent. The
        // leading spaces must not prevent the match.
        QTest::newRow("estimate stands in for the total")
            << "  [korvel-progress]downloading|500|NA|2000|NA|NA" << true << 25.0 << "downloading"
            << qint64(2000);
        QTest::newRow("finished") << "[korvel-progress]finished|1000|1000|NA|NA|NA" << true << 100.0
                                  << "finished" << qint64(1000);
        // Without sizes the line still counts as progress, at 0 percent and with no total.
        QTest::newRow("no sizes") << "[korvel-progress]downloading|NA|NA|NA|NA|NA" << true << 0.0
                                  << "downloading" << qint64(-1);
        // Postprocessing starts after the download, so it is shown as 100 percent under a status
        // of its own.
        QTest::newRow("postprocess") << "[korvel-postprocess]Merger|started" << true << 100.0
                                     << "postprocessing" << qint64(-1);
        // The percentage is taken as printed, while the rounded size in the text is not used as a
        // total.
        QTest::newRow("yt-dlp's own line") << "[download]  42.5% of ~  10.00MiB at  1.00MiB/s ETA 01:05"
                                           << true << 42.5 << "downloading" << qint64(-1);
        // Three fields where the template has six: the line is refused as a whole and not read in
        // part.
        QTest::newRow("wrong field count")
            << "[korvel-progress]downloading|1|2" << false << 0.0 << "" << qint64(-1);
        QTest::newRow("no progress") << "[info] Writing video metadata" << false << 0.0 << "" << qint64(-1);
        // An impossible percentage makes the line unreadable; it is not cut down to 100.
        QTest::newRow("percent above 100") << "[download] 140% of 1MiB" << false << 0.0 << "" << qint64(-1);
    }

    void progressLines() {
        QFETCH(QString, line);
        QFETCH(bool, parsed);
        QFETCH(double, percent);
        QFETCH(QString, status);
        QFETCH(qint64, total);
        const auto progress = parseProgressLine(line.toStdString());
        // Compared before the fields are looked at, so a line that wrongly parses, or wrongly
        // fails to, is reported as such.
        QCOMPARE(progress.has_value(), parsed);
        if (progress) {
            QCOMPARE(progress->percent, percent);
            QCOMPARE(QString::fromStdString(progress->status), status);
            QCOMPARE(progress->totalBytes ? qint64(*progress->totalBytes) : qint64(-1), total);
        }
    }

    // The template the engine hands yt-dlp yields lines the parser reads.
    void realDownloadLinesParse() {
        QTemporaryDir dir;
        const QString clip = dir.filePath("clip.mp4");
        QProcess ffmpeg;
        // A generated clip needs no network and gives a file whose exact size can be compared with
        // the reported total.
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc=duration=3:size=320x240:rate=25", "-pix_fmt", "yuv420p", clip});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QFile file(clip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::string content = file.readAll().toStdString();
        korvel::test::LocalHttpServer server;
        // The handler keeps a reference to `content`, which is declared before the server and
        // therefore outlives it. The route is set up before the server starts.
        server.server().Get("/v/clip.mp4", [&content](const httplib::Request&, httplib::Response& res) {
            res.set_content(content, "video/mp4");
        });
        server.start();

        // The machine's own yt-dlp configuration could change the output format, so it is ignored.
        std::vector<std::string> args{"--ignore-config", "--no-color", "-o",
                                      dir.filePath("out.%(ext)s").toStdString()};
        for (auto a : progressTemplateArguments()) {
            args.emplace_back(a);
        }
        args.push_back((server.baseUrl() + "/v/clip.mp4").toStdString());
        const auto run = runCaptured({"/usr/bin/yt-dlp", args, {}}, std::chrono::seconds(60));
        QCOMPARE(run.exitCode, std::optional<int>(0));
        int parsed = 0;
        bool finished = false;
        // Walks through the output line by line. A last line without a newline is taken up to the
        // end, and `start` is then set to the size so that the loop stops.
        size_t start = 0;
        while (start < run.out.size()) {
            const auto end = run.out.find('\n', start);
            const auto line =
                run.out.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // yt-dlp prints other lines as well, and those are skipped; a line with the engine's
            // marker has to parse.
            if (line.rfind("[korvel-progress]", 0) == 0) {
                const auto progress = parseProgressLine(line);
                QVERIFY2(progress.has_value(), line.c_str());
                ++parsed;
                // `|=` keeps an earlier match when later lines follow. The total must equal the
                // size of the served file, so a finished line with a wrong or absent total does
                // not count.
                finished |= progress->status == "finished" && progress->totalBytes == content.size();
            }
            start = end == std::string::npos ? run.out.size() : end + 1;
        }
        QVERIFY(parsed > 0);
        QVERIFY(finished);
    }

    void addressesNeverBecomeOptions_data() {
        QTest::addColumn<QString>("operation");
        // Each name selects one client call in the test below; "page" is the one its final else
        // handles.
        for (const char* operation : {"extract", "playlist", "channel", "metadata", "search", "page"}) {
            QTest::newRow(operation) << operation;
        }
    }

    // Whatever the address (or query) looks like, it comes after "--", so one
    // that starts with "-" reaches yt-dlp as an address and never as an option.
    void addressesNeverBecomeOptions() {
        QFETCH(QString, operation);
        QTemporaryDir dir;
        const QString tool = dir.filePath("yt-dlp");
        {
            QFile script(tool);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"
                         "echo '{\"id\":\"x\",\"title\":\"t\",\"entries\":[]}'\n");
            // A new file is not executable. The block around it matters too: it closes the file,
            // and Linux refuses to run a program that is still open for writing.
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // Read as an option, this would make yt-dlp run a command. It is passed as one argument,
        // so the space does not split it.
        const std::string hostile = "--exec=touch " + dir.filePath("pwned").toStdString();
        const YtDlpClient client(YtDlpOptions{tool.toStdString(), {}, {}, {}, {}});
        if (operation == "extract") {
            client.extractInfo(ExtractRequest{hostile, {}, 30, {}, false});
        } else if (operation == "playlist") {
            client.playlist(hostile, 1, 5);
        } else if (operation == "channel") {
            client.channel(hostile, 0, 0);
        } else if (operation == "metadata") {
            client.channelMetadata(hostile);
        } else if (operation == "search") {
            client.search(hostile, 20);
        } else {
            client.searchPage(hostile, 1, 20);
        }
        QFile recorded(tool + ".args");
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // Skipping empty parts removes the one after the final newline, so that the last entry is
        // the last argument.
        const QStringList args = QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(args.size() >= 2);
        QCOMPARE(args.at(args.size() - 2), QStringLiteral("--"));
        // Compared by its ending, which leaves room for an operation to put something in front of
        // the address.
        QVERIFY(args.last().endsWith(QString::fromStdString(hostile)));
        // A single "--" means that no options can follow an earlier one unnoticed.
        QCOMPARE(args.count(QStringLiteral("--")), 1);
    }

    // Real yt-dlp told to read Firefox's cookies from a home whose Firefox
    // folder holds no profile: the failure names the cookie source, not a
    // sign-in the page never asked for.
    void aBrowserWithoutCookiesIsBlamed() {
        QTemporaryDir home;
        // The folder exists but is empty, so yt-dlp looks for a cookie database there and finds
        // none.
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".mozilla/firefox")));
        YtDlpOptions options{"/usr/bin/yt-dlp"};
        options.cookiesFromBrowser = std::string("firefox");
        // HOME points the run at the temporary folder; otherwise the cookies of whoever runs the
        // test would be read.
        options.environment = {{"HOME", home.path().toStdString()}};
        try {
            YtDlpClient(options).extractInfo(
                ExtractRequest{"http://127.0.0.1:9/clip.mp4", {}, 60, {}, false});
            QFAIL("the extraction succeeded");
        } catch (const EngineError& error) {
            QVERIFY2(error.message().starts_with("yt-dlp error: CookieSource (video info): "),
                     error.message().c_str());
            QVERIFY(error.message().find("cookie source") != std::string::npos);
            // The message gives the engine's reading of the failure, and the first cause must
            // still carry yt-dlp's own wording.
            QVERIFY2(!error.causes().empty() &&
                         error.causes().front().find("firefox cookies database") != std::string::npos,
                     error.description().c_str());
        }
        // Both texts mention cookies from a browser, so that alone must not decide the kind. The
        // first is about reading the database, the second asks for a sign-in.
        QCOMPARE(ytdlpErrorKind("ERROR: Could not copy Chrome cookie database. See #7271"),
                 std::string("CookieSource"));
        QCOMPARE(ytdlpErrorKind("ERROR: Use --cookies-from-browser or --cookies for the authentication"),
                 std::string("LoginRequired"));
    }

    // A run that outlives its time limit ends with everything it started,
    // also a process that left its session.
    void timedOutRunEndsItsWholeTree() {
        QTemporaryDir dir;
        const QString tool = dir.filePath("yt-dlp");
        const QString pidFile = dir.filePath("helper.pid");
        {
            QFile script(tool);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The helper leaves the session and is orphaned at once, while the script itself
            // sleeps far past the limit. exec keeps the helper's pid equal to the one in the file.
            script.write(
                QStringLiteral("#!/bin/sh\n(setsid sh -c 'echo $$ > %1; exec sleep 60' &)\nsleep 60\n")
                    .arg(pidFile)
                    .toUtf8());
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // The last field names the supervisor, so this run goes through it and the helper can be
        // ended along with the script.
        YtDlpOptions options{tool.toStdString(), {}, {}, {}, {}, KORVEL_SUPERVISOR};
        try {
            // The 1 is the time limit, short against the 60 seconds the script would sleep.
            YtDlpClient(options).extractInfo(ExtractRequest{"https://example.invalid/v", {}, 1, {}, false});
            QFAIL("the run did not time out");
        } catch (const EngineError& error) {
            QVERIFY2(error.message().rfind("yt-dlp timeout while extracting info", 0) == 0, error.what());
        }
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        // Checked without waiting: by the time the timeout is thrown, the helper must have been
        // reaped as well.
        QVERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(pid.readAll().trimmed().toInt())));

        // The supervisor is still set, so it does start, and the failure concerns the program it
        // was asked to run. The error must say so and not look like a timeout.
        options.binaryPath = dir.filePath("missing").toStdString();
        try {
            YtDlpClient(options).search("q", 1);
            QFAIL("a missing program started");
        } catch (const EngineError& error) {
            QCOMPARE(QString::fromStdString(error.description()),
                     QStringLiteral(
                         "Failed to execute yt-dlp\n\nCaused by:\n    Failed to spawn contained process: "
                         "SpawnFailed"));
        }
    }

    void argumentsAndRanges() {
        // Filled by position: program, cookie file, browser, proxy. Each of the three settings
        // turns into an option followed by its value in the list below.
        YtDlpOptions options{"/usr/bin/yt-dlp", std::string("/c.txt"), std::string("firefox"),
                             std::string("http://p:1"), std::nullopt};
        const auto args = YtDlpClient(options).commonArguments();
        const std::vector<std::string> expected{
            "--ignore-config",        "--no-color", "--no-progress", "-J",        "--cookies", "/c.txt",
            "--cookies-from-browser", "firefox",    "--proxy",       "http://p:1"};
        // The whole list is compared, so the order counts as much as the content.
        QVERIFY(args == expected);
        // A private configuration is read right after the defaults are ignored.
        YtDlpOptions configured{"/usr/bin/yt-dlp"};
        configured.configFile = std::string("/private/proxy.conf");
        const std::vector<std::string> withConfig{"--ignore-config", "--no-color", "--no-progress", "-J",
                                                  "--config-locations", "/private/proxy.conf"};
        QVERIFY(YtDlpClient(configured).commonArguments() == withConfig);
        // Pages count from 1, so page 0 is refused; the second call shows that there is an upper
        // limit too.
        QVERIFY_THROWS_EXCEPTION(EngineError, YtDlpClient(options).searchPage("https://x", 0, 10));
        QVERIFY_THROWS_EXCEPTION(EngineError, YtDlpClient(options).searchPage("https://x", 5, 57));
        QCOMPARE(ytdlpErrorKind("ERROR: [generic] Unsupported URL: https://x"), std::string("Unsupported"));
        // The text also says "Sign in", yet a private video must be reported as private and not as
        // a missing login.
        QCOMPARE(ytdlpErrorKind("ERROR: Private video. Sign in"), std::string("Private"));
    }
};

KORVEL_TEST_CLASS(YtDlpTest);
#include "tst_ytdlp.moc"
