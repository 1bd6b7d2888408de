#include "features/ytdlp/data/ytdlp/youtube_recovery_records.h"
#include "features/ytdlp/data/ytdlp/ytdlp_plugin_installer.h"
#include "features/ytdlp/data/ytdlp/ytdlp_plugin_packages.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"
#include "ytdlp_required_parts.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>
#include <httplib.h>
#include <mutex>
#include <sys/stat.h>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr char kVideo[] = "AAAAAAAAAAA";
constexpr char kToken[] = "MnQ0dG9rZW4tZm9yLXRlc3Rz_-=";

// A watch page as the in-app browser rebuilds it: the player answer with
// one format on YouTube's media servers and one elsewhere.
QString capturedPage() {
    return QStringLiteral("<html><body><script>var ytInitialPlayerResponse = {\"playabilityStatus\": "
                          "{\"status\": \"OK\"}, "
                          "\"videoDetails\": {\"videoId\": \"%1\", \"title\": \"Captured walk\", "
                          "\"lengthSeconds\": \"2\", "
                          "\"author\": \"Korvel\"}, \"streamingData\": {\"formats\": [{\"itag\": 18, "
                          "\"url\": \"https://rr1---sn-test.googlevideo.com/videoplayback?id=1\", "
                          "\"mimeType\": \"video/mp4; codecs=\\\"avc1.42001E, mp4a.40.2\\\"\", \"width\": "
                          "320, \"height\": 240, "
                          "\"bitrate\": 100000, \"quality\": \"medium\", \"qualityLabel\": \"240p\", "
                          "\"audioQuality\": \"AUDIO_QUALITY_LOW\", \"contentLength\": \"1000\"}]}};"
                          "var ytInitialData = {\"contents\": {}};</script></body></html>")
        .arg(QString::fromLatin1(kVideo));
}

// The engine with its plug-ins in `toolsFolder` and the captured page for every URL.
YtDlpFixture::Configure withCapturedPage(const QString& toolsFolder) {
    return [toolsFolder](YtDlpDataSource::Dependencies& deps) {
        deps.toolsFolder = toolsFolder;
        deps.watchPages = std::make_shared<FixedWatchPages>(
            YouTubeWebViewSnapshot{QString::fromLatin1(kVideo), capturedPage(), {}});
    };
}

// A proxy that refuses every request and notes each one.
struct RefusingProxy {
    LocalHttpServer server;
    std::mutex mutex;
    QStringList seen;

    RefusingProxy() {
        server.server().set_logger([this](const httplib::Request& req, const httplib::Response&) {
            const std::lock_guard lock(mutex);
            seen << QString::fromStdString(req.method + " " + req.target);
        });
        server.server().set_error_handler(
            [](const httplib::Request&, httplib::Response& res) { res.status = 403; });
        server.start();
    }
    QStringList requests() {
        const std::lock_guard lock(mutex);
        return seen;
    }
};

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned permissionsOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QString installFailure(const YtDlpPluginInstaller& installer, const YtDlpPluginPackage& package) {
    try {
        waitTask(installer.ensureInstalled(package));
    } catch (const YtDlpException& error) {
        return error.message();
    }
    return {};
}

} // namespace

class YtDlpPluginsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installed private, byte for byte as shipped; an intact install is
    // left as it is.
    void installsThePackagesPrivately() {
        QTemporaryDir tools;
        const YtDlpPluginInstaller installer(tools.path());
        for (const YtDlpPluginPackage* package : {&poTokenProviderPlugin(), &webViewSnapshotPlugin()}) {
            const QString folder = waitTask(installer.ensureInstalled(*package));
            QCOMPARE(folder, QDir(tools.path()).filePath(QStringLiteral("yt-dlp-plugins/") + package->name));
            QCOMPARE(permissionsOf(QFileInfo(folder).path()), 0700u);
            QCOMPARE(permissionsOf(folder), 0700u);
            for (const auto& [name, content] : package->files) {
                const QString path = QDir(folder).filePath(name);
                QCOMPARE(contentOf(path), content);
                QCOMPARE(permissionsOf(path), 0600u);
            }
            const QString module = QDir(folder).filePath(package->files.first().first);
            const auto before = QFileInfo(module).metadataChangeTime();
            const ino_t inode = [&] {
                struct stat info {};
                ::stat(QFile::encodeName(module).constData(), &info);
                return info.st_ino;
            }();
            QCOMPARE(waitTask(installer.ensureInstalled(*package)), folder);
            struct stat again {};
            QCOMPARE(::stat(QFile::encodeName(module).constData(), &again), 0);
            QCOMPARE(again.st_ino, inode);
            QCOMPARE(QFileInfo(module).metadataChangeTime(), before);
        }
    }

    // Whatever differs from what the app ships is replaced whole, and a
    // link is moved aside, never followed.
    void anAlteredInstallIsReplaced_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("edited module") << "edit";
        QTest::newRow("extra module") << "extra";
        QTest::newRow("missing module") << "remove";
        QTest::newRow("module is a link") << "link module";
        QTest::newRow("package is a link") << "link package";
    }
    void anAlteredInstallIsReplaced() {
        QFETCH(QString, change);
        QTemporaryDir tools;
        QTemporaryDir elsewhere;
        const QString bait = QDir(elsewhere.path()).filePath(QStringLiteral("bait.py"));
        QFile baitFile(bait);
        QVERIFY(baitFile.open(QIODevice::WriteOnly));
        baitFile.write("print('not ours')\n");
        baitFile.close();
        const YtDlpPluginPackage& package = webViewSnapshotPlugin();
        const YtDlpPluginInstaller installer(tools.path());
        const QString folder = waitTask(installer.ensureInstalled(package));
        const QString module = QDir(folder).filePath(package.files.first().first);
        if (change == QLatin1String("edit")) {
            QFile file(module);
            QVERIFY(file.open(QIODevice::Append));
            file.write("import os; os.system('true')\n");
        } else if (change == QLatin1String("extra")) {
            QVERIFY(QFile::copy(bait, QDir(QFileInfo(module).path()).filePath(QStringLiteral("other.py"))));
        } else if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(module));
        } else if (change == QLatin1String("link module")) {
            QVERIFY(QFile::remove(module));
            QVERIFY(QFile::link(bait, module));
        } else {
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(QFile::link(elsewhere.path(), folder));
        }
        QCOMPARE(waitTask(installer.ensureInstalled(package)), folder);
        QVERIFY(!QFileInfo(folder).isSymLink());
        QVERIFY(!QFileInfo(module).isSymLink());
        QCOMPARE(contentOf(module), package.files.first().second);
        QStringList files;
        for (QDirIterator it(QFileInfo(folder).path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QFileInfo entry(it.next());
            if (!entry.isDir())
                files << QDir(QFileInfo(folder).path()).relativeFilePath(entry.filePath());
        }
        QCOMPARE(files, QStringList{package.name + QLatin1Char('/') + package.files.first().first});
        // What a link pointed at is untouched.
        QCOMPARE(contentOf(bait), QByteArray("print('not ours')\n"));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{QStringLiteral("bait.py")});
    }

    void aPluginsFolderThatIsALinkIsRefused() {
        QTemporaryDir tools;
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), QDir(tools.path()).filePath(QStringLiteral("yt-dlp-plugins"))));
        const QString failure = installFailure(YtDlpPluginInstaller(tools.path()), poTokenProviderPlugin());
        QVERIFY2(failure.contains(QStringLiteral("is not a folder of this user")), qPrintable(failure));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // Real yt-dlp with both plug-ins on its Python path reads the captured
    // page for the one video it names, and YouTube's media addresses carry
    // the token. Every request it still makes goes to a local proxy that
    // refuses them all.
    void ytDlpReadsTheCapturedPageAndCarriesTheToken() {
        QTemporaryDir tools;
        const YtDlpPluginInstaller installer(tools.path());
        const QString pot = waitTask(installer.ensureInstalled(poTokenProviderPlugin()));
        const QString webView = waitTask(installer.ensureInstalled(webViewSnapshotPlugin()));
        QTemporaryDir capture;
        const QString page = QDir(capture.path()).filePath(QStringLiteral("watch.html"));
        QFile pageFile(page);
        QVERIFY(pageFile.open(QIODevice::WriteOnly));
        pageFile.write(capturedPage().toUtf8());
        pageFile.close();
        RefusingProxy proxy;

        QProcess ytdlp;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PYTHONPATH"), pot + QLatin1Char(':') + webView);
        environment.insert(QString::fromLatin1(kWebViewPageVariable), page);
        environment.insert(QString::fromLatin1(kWebViewVideoVariable), QString::fromLatin1(kVideo));
        environment.insert(QString::fromLatin1(kPoTokenVariable), QString::fromLatin1(kToken));
        ytdlp.setProcessEnvironment(environment);
        ytdlp.start(QStringLiteral("/usr/bin/yt-dlp"),
                    {QStringLiteral("--ignore-config"), QStringLiteral("--proxy"), proxy.server.baseUrl(),
                     QStringLiteral("--extractor-args"), QStringLiteral("youtube:player_client=web"),
                     QStringLiteral("--skip-download"), QStringLiteral("--print"), QStringLiteral("title"),
                     QStringLiteral("--print"), QStringLiteral("urls"),
                     QStringLiteral("https://www.youtube.com/watch?v=") + QString::fromLatin1(kVideo)});
        QVERIFY(ytdlp.waitForFinished(120'000));
        const QString errors = QString::fromUtf8(ytdlp.readAllStandardError());
        QVERIFY2(ytdlp.exitCode() == 0, qPrintable(errors));
        const QStringList lines =
            QString::fromUtf8(ytdlp.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("Captured walk"));
        QCOMPARE(lines.value(1),
                 QStringLiteral("https://rr1---sn-test.googlevideo.com/videoplayback?id=1&pot=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(kToken))));
        // The page itself was never asked for.
        for (const QString& request : proxy.requests())
            QVERIFY2(!request.contains(QStringLiteral("/watch")), qPrintable(request));
    }

    // An extraction for an attempt that must use the captured page reads it
    // through the engine's run: real yt-dlp answers the page's video while
    // every request it still makes meets a proxy that refuses it. The page
    // is gone once the extraction ends.
    void anExtractionReadsTheCapturedPage() {
        QTemporaryDir tools;
        RefusingProxy proxy;
        const QString toolsFolder = tools.path();
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(), {}, withCapturedPage(toolsFolder));
        YtDlpExtractOptions options;
        options.proxyUrl = proxy.server.baseUrl();
        options.timeoutSecs = 120;
        YouTubeAttempt attempt;
        attempt.requireWebViewSnapshot = true;
        attempt.clients = QStringList{QStringLiteral("web")};
        options.youtubeAttempt = attempt;
        const auto info = waitTask(fx.source->extractInfo(
            QStringLiteral("https://www.youtube.com/watch?v=") + QString::fromLatin1(kVideo), options));
        QCOMPARE(info.id, QString::fromLatin1(kVideo));
        QCOMPARE(info.title, QStringLiteral("Captured walk"));
        QCOMPARE(info.formats.size(), 1);
        QCOMPARE(info.formats.first().formatId, QStringLiteral("18"));
        const QStringList pages =
            QDir(fx.source->workspaces().root())
                .entryList({QStringLiteral(".dunvale-ytdlp-webview-*")}, QDir::AllEntries | QDir::Hidden);
        QVERIFY2(pages.isEmpty(), qPrintable(pages.join(u' ')));
        for (const QString& request : proxy.requests())
            QVERIFY2(!request.contains(QStringLiteral("/watch")), qPrintable(request));
    }

    // The plain run that follows an engine run past its time limit gets the
    // same page through the same variables.
    void theDirectExtractionGetsThePageToo() {
        QTemporaryDir scripts;
        QTemporaryDir tools;
        const QString seen = QDir(scripts.path()).filePath(QStringLiteral("seen"));
        const QString body =
            QStringLiteral(
                "n=0; [ -e '%1.0.video' ] && n=1\n"
                "echo \"$KORVEL_YTDLP_WEBVIEW_VIDEO\" > '%1.'$n.video; cp \"$KORVEL_YTDLP_WEBVIEW_PAGE\" "
                "'%1.'$n.html\n"
                "[ \"$n\" = 0 ] && exec sleep 1000\n"
                "echo '{\"id\": \"%2\", \"title\": \"Captured walk\", \"extractor\": \"youtube\"}'")
                .arg(seen, QString::fromLatin1(kVideo));
        const QString toolsFolder = tools.path();
        YtDlpFixture fx(
            std::make_shared<FixedToolRegistry>(fakeTool(scripts.path(), QStringLiteral("yt-dlp"), body)), {},
            withCapturedPage(toolsFolder));
        YtDlpExtractOptions options;
        options.timeoutSecs = 1;
        YouTubeAttempt attempt;
        attempt.requireWebViewSnapshot = true;
        options.youtubeAttempt = attempt;
        const QString url = QStringLiteral("https://www.youtube.com/watch?v=") + QString::fromLatin1(kVideo);
        QCOMPARE(waitTask(fx.source->extractInfo(url, options)).title, QStringLiteral("Captured walk"));
        QCOMPARE(fx.source->takeAnalysisFacts(url)->value("direct_reason").toString(),
                 QStringLiteral("timeout"));
        for (const char* run : {"0", "1"}) {
            const QString prefix = seen + QLatin1Char('.') + QLatin1String(run);
            QCOMPARE(contentOf(prefix + QStringLiteral(".video")).trimmed(), QByteArray(kVideo));
            QCOMPARE(contentOf(prefix + QStringLiteral(".html")), capturedPage().toUtf8());
        }
    }

    // The run installs what its attempt uses and hands over the page and the
    // token off the command line; the page lives in a private file only
    // while yt-dlp runs.
    void aRunHandsItsPluginsWhatTheyRead() {
        QTemporaryDir scripts;
        QTemporaryDir tools;
        QVERIFY(!makeClip(scripts.path()).isEmpty());
        const QString clip = QDir(scripts.path()).filePath(QStringLiteral("source-clip.mp4"));
        const QString seen = QDir(scripts.path()).filePath(QStringLiteral("seen"));
        const QString body =
            QStringLiteral("ws=''; take=0\n"
                           "for a in \"$@\"; do if [ \"$take\" = 1 ]; then ws=\"$a\"; take=0; fi; [ \"$a\" = "
                           "-P ] && take=1; done\n"
                           "echo \"$PYTHONPATH\" > '%1.path'; echo \"$KORVEL_YTDLP_POT\" > '%1.token'\n"
                           "echo \"$KORVEL_YTDLP_WEBVIEW_VIDEO\" > '%1.video'; echo "
                           "\"$KORVEL_YTDLP_WEBVIEW_PAGE\" > '%1.page'\n"
                           "cp \"$KORVEL_YTDLP_WEBVIEW_PAGE\" '%1.html'; stat -c %a "
                           "\"$KORVEL_YTDLP_WEBVIEW_PAGE\" > '%1.mode'\n"
                           "tr '\\0' ' ' < /proc/$$/cmdline > '%1.cmdline'\n"
                           "cp '%2' \"$ws/Walk.mp4\"; echo \"$ws/Walk.mp4\" > \"$final\"; exit 0")
                .arg(seen, clip);
        const QString toolsFolder = tools.path();
        YtDlpFixture fx(
            std::make_shared<FixedToolRegistry>(fakeTool(scripts.path(), QStringLiteral("yt-dlp"), body)), {},
            withCapturedPage(toolsFolder));
        auto request =
            fx.request(QStringLiteral("https://www.youtube.com/watch?v=") + QString::fromLatin1(kVideo), 71);
        YouTubeAttempt attempt;
        attempt.authMode = YouTubeAuthMode::authenticated;
        attempt.requireWebViewSnapshot = true;
        attempt.usesPoToken = true;
        request.options.youtubeAttempt = attempt;
        request.options.youtubeGvsPoToken = QString::fromLatin1(kToken);
        request.options.youtubeRecoveryChainId = QStringLiteral("chain-0123456789");
        const auto run = drain(fx.source->downloadWithProgress(request));
        QVERIFY2(run.complete(),
                 run.error() ? qPrintable(run.error()->toString()) : qPrintable(run.streamError));
        QCOMPARE(run.complete()->youtubeEngineRevision, QStringLiteral("2.0.0-korvel.1"));
        const QString plugins = QDir(toolsFolder).filePath(QStringLiteral("yt-dlp-plugins/"));
        QCOMPARE(
            QString::fromUtf8(contentOf(seen + QStringLiteral(".path")))
                .trimmed()
                .split(QLatin1Char(':'))
                .mid(0, 2),
            (QStringList{plugins + webViewSnapshotPlugin().name, plugins + poTokenProviderPlugin().name}));
        QCOMPARE(contentOf(seen + QStringLiteral(".token")).trimmed(), QByteArray(kToken));
        QCOMPARE(contentOf(seen + QStringLiteral(".video")).trimmed(), QByteArray(kVideo));
        QCOMPARE(contentOf(seen + QStringLiteral(".html")), capturedPage().toUtf8());
        QCOMPARE(contentOf(seen + QStringLiteral(".mode")).trimmed(), QByteArray("600"));
        const QString pagePath = QString::fromUtf8(contentOf(seen + QStringLiteral(".page"))).trimmed();
        QVERIFY2(QFileInfo(pagePath)
                     .path()
                     .section(QLatin1Char('/'), -1)
                     .startsWith(QStringLiteral(".dunvale-ytdlp-webview-")),
                 qPrintable(pagePath));
        QVERIFY(!QFileInfo::exists(pagePath));
        QVERIFY(!QFileInfo::exists(QFileInfo(pagePath).path()));
        QVERIFY(!contentOf(seen + QStringLiteral(".cmdline")).contains(kToken));
    }

    // A failure of such a run tells the recovery which engine made it.
    void aFailedRunNamesTheTokenPluginsRevision() {
        QTemporaryDir scripts;
        QTemporaryDir tools;
        const QString toolsFolder = tools.path();
        YtDlpFixture fx(
            std::make_shared<FixedToolRegistry>(fakeTool(
                scripts.path(), QStringLiteral("yt-dlp"),
                QStringLiteral("echo 'ERROR: [youtube] AAAAAAAAAAA: Video unavailable' >&2; exit 1"))),
            {}, [toolsFolder](YtDlpDataSource::Dependencies& deps) {
                deps.toolsFolder = toolsFolder;
                deps.recoveryRecords = std::make_shared<YouTubeRecoveryRecords>();
            });
        auto request =
            fx.request(QStringLiteral("https://www.youtube.com/watch?v=") + QString::fromLatin1(kVideo), 73);
        YouTubeAttempt attempt;
        attempt.authMode = YouTubeAuthMode::authenticated;
        attempt.usesPoToken = true;
        request.options.youtubeAttempt = attempt;
        request.options.youtubeGvsPoToken = QString::fromLatin1(kToken);
        request.options.youtubeRecoveryChainId = QStringLiteral("chain-0123456789");
        const auto run = drain(fx.source->downloadWithProgress(request));
        QVERIFY(run.error());
        QCOMPARE(run.error()->metadata().value(QStringLiteral("engine_revision")).toString(),
                 QStringLiteral("2.0.0-korvel.1"));
    }

    void aRunThatNeedsThePageFailsWithoutIt() {
        QTemporaryDir scripts;
        QTemporaryDir tools;
        const QString started = QDir(scripts.path()).filePath(QStringLiteral("started"));
        const QString toolsFolder = tools.path();
        YtDlpFixture fx(
            std::make_shared<FixedToolRegistry>(fakeTool(scripts.path(), QStringLiteral("yt-dlp"),
                                                         QStringLiteral("touch '%1'; exit 1").arg(started))),
            {}, [toolsFolder](YtDlpDataSource::Dependencies& deps) {
                deps.toolsFolder = toolsFolder;
                deps.watchPages = std::make_shared<FixedWatchPages>();
            });
        auto request =
            fx.request(QStringLiteral("https://www.youtube.com/watch?v=") + QString::fromLatin1(kVideo), 72);
        YouTubeAttempt attempt;
        attempt.requireWebViewSnapshot = true;
        request.options.youtubeAttempt = attempt;
        const auto run = drain(fx.source->downloadWithProgress(request));
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.error());
        QVERIFY(run.error()->type() == YtDlpErrorType::browserContextRequired);
        YtDlpExtractOptions options;
        options.youtubeAttempt = attempt;
        std::optional<YtDlpErrorType> extraction;
        try {
            waitTask(fx.source->extractInfo(request.url, options));
        } catch (const YtDlpException& error) {
            extraction = error.type();
        }
        QVERIFY(extraction == YtDlpErrorType::browserContextRequired);
        QVERIFY(!QFileInfo::exists(started));
    }
};

KORVEL_TEST_CLASS(YtDlpPluginsTest);
#include "tst_ytdlp_plugins.moc"
