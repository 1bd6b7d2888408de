/*
 * Runs the gallery-dl data source against small shell scripts that record their arguments and play
 * a chosen output, and finally against the installed program. The scripts show what the source
 * puts on the command line and into the proxy's configuration file, and how it turns bad output,
 * exit codes, a time limit or a cancel into errors. Most checks go through failure, which reduces
 * an extraction to one comparable text.
 */
#include "core/utils/process/process_cancellation.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "fake_gallery_tool.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <httplib.h>

using namespace korvel;
using korvel::test::waitTask;

class GalleryDlDataSourceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The folder lasts for the whole test class and a script appends to its .args file, so each
    // script needs a name of its own; a reused name would mix in the arguments of earlier runs.
    QString fakeTool(const QString& name, const QString& body)
    {
        return test::writeFakeGalleryTool(m_dir.path(), name, body);
    }

    std::shared_ptr<GalleryDlDataSource> source(std::optional<QString> tool,
                                                std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        GalleryDlDataSource::Options options;
        // The tool is captured by value because the lookup runs later, when this function has
        // already returned.
        options.binaryPath = [tool] { return test::pathTask(tool); };
        options.privateFolder = m_dir.filePath("private");
        options.extractionTimeLimit = limit;
        return std::make_shared<GalleryDlDataSource>(options);
    }

    // Gives the text of the error, or "none" when the extraction succeeds, so a missing error
    // shows up as a readable mismatch. The gallery-dl handler stands first because its toString
    // includes the error type.
    QString failure(const std::shared_ptr<GalleryDlDataSource>& galleryDl, const QString& url,
                    std::optional<QString> proxy = {}, std::shared_ptr<ProcessCancellation> stop = {})
    {
        try {
            waitTask(galleryDl->extractInfo(url, std::nullopt, std::nullopt, proxy, stop));
        } catch (const GalleryDlException& e) {
            return e.toString();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("none");
    }

    QStringList argumentsOf(const QString& name) { return test::recordedGalleryToolArguments(m_dir.path(), name); }

private Q_SLOTS:
    void missingToolIsReportedAndLookedUpAgain()
    {
        int lookups = 0;
        GalleryDlDataSource::Options options;
        options.binaryPath = [&lookups] { ++lookups; return test::pathTask(std::nullopt); };
        auto galleryDl = std::make_shared<GalleryDlDataSource>(options);
        QVERIFY(!waitTask(galleryDl->isAvailable()));
        QCOMPARE(failure(galleryDl, "https://x.example/p"),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.binaryNotFound): gallery-dl binary not found"));
        // One lookup for isAvailable and one for the extraction: a failed search is not
        // remembered, so a tool installed in the meantime can be found.
        QCOMPARE(lookups, 2);
    }

    void recordedOutputWithPrivateProxyFile()
    {
        // The configuration file is the script's second argument, after -c. Its mode and content
        // are copied while the script runs, since the file is gone once the extraction ends.
        const QString tool = fakeTool("recorded", "cfg=$2\n"
"stat -c %a \"$cfg\" > \"" + m_dir.filePath("mode") + "\"\n"
"cat \"$cfg\" > \"" + m_dir.filePath("seen.json") + "\"\n"
"echo '[[2, {\"category\": \"imgsite\", \"title\": \"Album\"}], [3, \"https://cdn.example/1.png\", {\"width\": 2, \"height\": 3}]]'");
        auto galleryDl = source(tool);
        const auto info = waitTask(galleryDl->extractInfo("https://imgsite.example/a/1", QStringLiteral("/c.txt"),
                                                          std::nullopt, QStringLiteral("http://u:pw@127.0.0.1:3128"), {}));
        QCOMPARE(info.items.size(), 1);
        QCOMPARE(info.category, QStringLiteral("imgsite"));
        const QStringList arguments = argumentsOf("recorded");
        // The first two arguments are -c and the file's path, which changes, so the comparison
        // starts at the third. The -- before the URL keeps a link that begins with a dash from
        // being read as an option.
        QCOMPARE(arguments.mid(2), (QStringList{"--dump-json", "--no-download", "--cookies", "/c.txt", "--",
                                                "https://imgsite.example/a/1"}));
        QCOMPARE(arguments.first(), QStringLiteral("-c"));
        // The proxy's password may reach the tool only through the file, because other processes
        // can often read command lines.
        QVERIFY(!arguments.join(' ').contains("pw"));
        QVERIFY(!QFileInfo::exists(arguments[1]));
        // Hidden entries are listed too, so a leftover dot file would also fail this.
        QCOMPARE(QDir(m_dir.filePath("private")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QFile mode(m_dir.filePath("mode"));
        QVERIFY(mode.open(QIODevice::ReadOnly));
        // Read and write for the owner alone, as the script saw it during the run.
        QCOMPARE(mode.readAll().trimmed(), QByteArray("600"));
    }

    void failuresOfTheRun()
    {
        // The script repeats the proxy's address with its password on stderr, as a real tool
        // might. The error must keep host and port but show *** in place of the user and password.
        auto echoing = source(fakeTool("echoing", "echo 'ProxyError: http://u:pw@127.0.0.1:3128 connection refused' >&2\nexit 1"));
        const QString text = failure(echoing, "https://x.example/p", QStringLiteral("http://u:pw@127.0.0.1:3128"));
        QVERIFY2(text.startsWith("GalleryDlException(GalleryDlErrorType.networkError)"), qPrintable(text));
        QVERIFY(text.contains("http://***@127.0.0.1:3128"));
        QVERIFY(!text.contains("pw"));

        // A clean exit without output counts as no results, not as an empty success.
        QCOMPARE(failure(source(fakeTool("empty", "exit 0")), "https://x.example/p"),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.noResults): No content found at this URL"));
        QVERIFY(failure(source(fakeTool("bad", "echo 'not json'")), "https://x.example/p").contains("Failed to parse"));

        // The script answers every URL with a record pointing to another one, so following it
        // would never end.
        const QString queued = fakeTool("queued", "echo '[[6, \"https://x.example/next\", {}]]'");
        QCOMPARE(failure(source(queued), "https://x.example/p"),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.noResults): Too many redirects — could not "
                                "resolve content URL"));
        // One run for the original link and two for the queued one, after which the source gives
        // up.
        QCOMPARE(argumentsOf("queued").count("https://x.example/next"), 2);

        QVERIFY(failure(source(fakeTool("invalid", "exit 0")), "https://x.example/p", QStringLiteral("nonsense")).endsWith(
                QStringLiteral("invalid_proxy_url")));
        // No recorded arguments means that the tool was not started at all: the proxy is refused
        // beforehand.
        QVERIFY(argumentsOf("invalid").isEmpty());
    }

    void hangsEndAtTheLimitOrOnCancel()
    {
        // With exec the shell becomes the sleep itself, so ending the process ends the wait.
        // Otherwise sleep would be a child that could outlive the shell and hold its output open.
        const QString hang = fakeTool("hang", "exec sleep 600");
        QCOMPARE(failure(source(hang, std::chrono::seconds(1)), "https://x.example/p"),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.timeout): Extraction timed out (1s)"));
        auto stop = ProcessCancellation::create();
        // The call to failure blocks until the extraction ends, so the cancel is queued first and
        // fires once the event loop runs. The limit here is 60 seconds, which keeps a timeout from
        // being the cause.
        QTimer::singleShot(0, stop.get(), [stop] { stop->cancel(); });
        QVERIFY(failure(source(hang), "https://x.example/p", std::nullopt, stop).contains("Cancelled"));
    }

    // The installed gallery-dl takes the whole command line, the proxy's
    // configuration file included (an option it does not know ends the run).
    void realGalleryDlReadsDirectLinks_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::newRow("no proxy") << QString();
        QTest::newRow("signed-in proxy") << QStringLiteral("http://u:pw@127.0.0.1:9");
    }

    void realGalleryDlReadsDirectLinks()
    {
        QFETCH(QString, proxy);
        test::LocalHttpServer server;
        server.server().Get("/media/photo.jpg", [](const httplib::Request&, httplib::Response& res) {
            // The space after \xE0 is needed: the f and a of "fake" are hex digits and would be
            // read as part of the escape.
            res.set_content(std::string("\xFF\xD8\xFF\xE0 fake jpeg"), "image/jpeg");
        });
        server.start();
        // Needs gallery-dl installed at exactly this path; the test fails on a machine without it.
        auto galleryDl = source(QStringLiteral("/usr/bin/gallery-dl"));
        const auto info = waitTask(galleryDl->extractInfo(server.baseUrl() + "/media/photo.jpg", std::nullopt,
                                                          std::nullopt,
                                                          proxy.isEmpty() ? std::nullopt : std::optional(proxy), {}));
        QCOMPARE(info.category, QStringLiteral("directlink"));
        QCOMPARE(info.items.size(), 1);
        QCOMPARE(info.items[0].url, server.baseUrl() + "/media/photo.jpg");
        QCOMPARE(info.items[0].extension, QStringLiteral("jpg"));
    }
};

KORVEL_TEST_CLASS(GalleryDlDataSourceTest);
#include "tst_gallery_dl_data_source.moc"
