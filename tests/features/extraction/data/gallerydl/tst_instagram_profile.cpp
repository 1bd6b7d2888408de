/*
 * Checks the Instagram profile listing with recorded dumps and small scripts in place of the real
 * tool. The URL and dump cases call InstagramProfile directly; the others build a
 * GalleryDlDataSource whose binary is a script written into the test's temporary folder, start its
 * task and wait for it. The arguments recorded for a script, looked up by folder and tool name,
 * show how it was run or that it was not. Failures are mostly compared as text, so the wording of
 * the exceptions is held fixed too.
 */
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/data/gallerydl/instagram_profile.h"
#include "fake_gallery_tool.h"
#include "instagram_dumps.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace korvel;
using korvel::test::waitTask;

namespace {

// The normalised form that the URL cases expect. It is also fed back in as input, and it must come
// out as the last argument of the command line.
const QString kProfile = QStringLiteral("https://www.instagram.com/night.owl/posts/");

// Turns a captured failure into text that can be compared. GalleryDlException is caught first so
// that its toString(), which names the error type, is used instead of what(). An exception of
// neither kind leaves this function.
QString failureText(std::exception_ptr error)
{
    // std::rethrow_exception needs a non-null pointer. With this text a task that did not fail
    // shows up as an ordinary mismatch.
    if (!error)
        return QStringLiteral("none");
    try {
        std::rethrow_exception(error);
    } catch (const GalleryDlException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

// The temporary folder lives as long as the test object and is shared by its test functions, so
// each fake tool has a name of its own to keep the recorded arguments apart.
class InstagramProfileTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString fakeTool(const QString& name, const QString& body)
    {
        return test::writeFakeGalleryTool(m_dir.path(), name, body);
    }

    QStringList argumentsOf(const QString& name) { return test::recordedGalleryToolArguments(m_dir.path(), name); }

    // Passing no tool makes the binary lookup answer with nothing, which is how the "binary not
    // found" case is produced. The default limit of 60 seconds stays out of the way of tests that
    // are not about time.
    std::shared_ptr<GalleryDlDataSource> source(std::optional<QString> tool,
                                                std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        GalleryDlDataSource::Options options;
        // Captured by copy, because the lookup runs later, when the parameter is gone.
        options.binaryPath = [tool] { return test::pathTask(tool); };
        options.privateFolder = m_dir.filePath("private");
        options.instagramProfileTimeLimit = limit;
        return std::make_shared<GalleryDlDataSource>(options);
    }

    // The file name comes from a hash of the content, so writing the same dump again reuses its
    // file, while another dump normally gets a different one.
    QString writeDump(const QByteArray& dump)
    {
        const QString path = m_dir.filePath(QStringLiteral("dump-%1.json").arg(qHash(dump)));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(dump);
        return path;
    }

private Q_SLOTS:
    // An empty second column means the URL is not accepted as a profile.
    void collectionUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("collection");
        QTest::newRow("profile") << "https://instagram.com/night.owl" << kProfile;
        // Scheme, mobile host, upper-case tab name and query are all normalised away, while the
        // reels tab itself is kept.
        QTest::newRow("reels") << "http://m.instagram.com/night.owl/REELS/?x=1"
                               << "https://www.instagram.com/night.owl/reels/";
        QTest::newRow("tagged lists posts") << "https://www.instagram.com/night.owl/tagged/" << kProfile;
        QTest::newRow("subdomain") << "https://about.instagram.com/night.owl" << kProfile;
        QTest::newRow("post") << "https://www.instagram.com/p/AbC/" << "";
        // Together with the next row this fixes the longest user name: 30 characters are accepted,
        // 31 are refused.
        QTest::newRow("31 characters") << "https://www.instagram.com/" + QString(31, 'a') << "";
        QTest::newRow("30 characters") << "https://www.instagram.com/" + QString(30, 'a')
                                       << "https://www.instagram.com/" + QString(30, 'a') + "/posts/";
        QTest::newRow("hyphen") << "https://www.instagram.com/night-owl/" << "";
        QTest::newRow("at sign") << "https://www.instagram.com/@nightowl/" << "";
        // Containing the site's name is not enough. Here it is followed by another domain, and in
        // the next row it lacks the dot before it that a real subdomain has.
        QTest::newRow("word in host") << "https://instagram.com.evil.example/night.owl" << "";
        QTest::newRow("other host") << "https://myinstagram.com/night.owl" << "";
    }
    void collectionUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, collection);
        // A missing result becomes an empty string here, which matches the empty column of the
        // refused rows.
        QCOMPARE(InstagramProfile::collectionUrl(url).value_or(QString()), collection);
    }

    void recordsFoldIntoPosts()
    {
        const InstagramProfilePage page = InstagramProfile::parseOutput(kProfile, test::InstagramDumps::recorded());
        QCOMPARE(page.profileUrl, QStringLiteral("https://www.instagram.com/night.owl/"));
        QCOMPARE(page.username, QStringLiteral("night.owl"));
        QCOMPARE(page.ownerId, QStringLiteral("55"));
        QCOMPARE(page.title, QStringLiteral("night.owl"));
        QCOMPARE(page.avatarUrl, QStringLiteral("https://cdn.example/avatar.jpg"));
        QCOMPARE(page.posts.size(), 3);

        const InstagramProfilePost& reel = page.posts[0];
        QCOMPARE(reel.id, QStringLiteral("101"));
        QCOMPARE(reel.permalink, QStringLiteral("https://www.instagram.com/reel/AbC/"));
        QCOMPARE(reel.title, QStringLiteral("Instagram reel"));
        QCOMPARE(reel.thumbnailUrl, QStringLiteral("https://cdn.example/101.jpg"));
        QCOMPARE(reel.duration, std::chrono::seconds(12));
        // The optional is tested before it is dereferenced, so a missing date fails the check
        // instead of being read.
        QVERIFY(reel.uploadDate && reel.uploadDate->date() == QDate(2024, 1, 2));

        const InstagramProfilePost& captioned = page.posts[1];
        QCOMPARE(captioned.permalink, QStringLiteral("https://www.instagram.com/p/XyZ/"));
        // Titles are cut to 120 characters: 117 of the caption plus three dots. The caption itself
        // keeps its full 200.
        QCOMPARE(captioned.title, QString(117, 'c') + QStringLiteral("..."));
        QCOMPARE(captioned.caption, QString(200, 'c'));

        QCOMPARE(page.posts[2].id, QStringLiteral("Qq1"));
        QCOMPARE(page.posts[2].title, QStringLiteral("Instagram post"));
    }

    void dumpFailures_data()
    {
        QTest::addColumn<QByteArray>("dump");
        QTest::addColumn<QString>("failure");
        for (const auto& failing : test::InstagramDumps::failing())
            QTest::newRow(failing.name) << failing.dump << failing.failure;
    }
    // Every row compares the whole text of its failure, error type included, and then repeats the
    // check for a dump that is cut short.
    void dumpFailures()
    {
        QFETCH(QByteArray, dump);
        QFETCH(QString, failure);
        try {
            InstagramProfile::parseOutput(kProfile, dump);
            QFAIL("parsed");
        } catch (const GalleryDlException& e) {
            QCOMPARE(e.toString(), failure);
        }
        try {
            // The JSON breaks off inside an object. Only the start of the message is compared,
            // since what follows the colon is the detail of that particular parse error.
            InstagramProfile::parseOutput(kProfile, "[[2, {");
            QFAIL("parsed");
        } catch (const GalleryDlException& e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Failed to parse Instagram profile output: ")));
        }
    }

    // The command line, the private proxy file and its removal.
    void pageIsListedByGalleryDl()
    {
        // The script prints the dump only if its second argument is an existing file. The posts
        // counted below therefore also prove that the file named after "-c" was there while the
        // tool ran.
        const QString tool = fakeTool("listing", "test -f \"$2\" && cat '" + writeDump(test::InstagramDumps::recorded()) + "'");
        const auto galleryDl = source(tool);
        const InstagramProfilePage page =
            waitTask(galleryDl->extractInstagramProfilePage(QStringLiteral("https://instagram.com/night.owl/"), {},
                                                            QStringLiteral("firefox"), 13, 24,
                                                            QStringLiteral("http://u:pw@127.0.0.1:3128")));
        QCOMPARE(page.posts.size(), 3);
        const QStringList arguments = argumentsOf("listing");
        QCOMPARE(arguments.first(), QStringLiteral("-c"));
        // The first two arguments are skipped because the path of the private file is not known in
        // advance. The numbers 13 and 24 become the range "13-24", and "--" ends the options, so
        // the URL after it cannot be read as one. The proxy URL with its password does not appear
        // among the arguments.
        QCOMPARE(arguments.mid(2), (QStringList{"--dump-json", "--no-download", "--post-range", "13-24",
                                                "--child-range", "1-1", "--cookies-from-browser", "firefox", "--",
                                                kProfile}));
        // The script saw this file, so its absence now shows that it was removed by the time the
        // task finished.
        QVERIFY(!QFileInfo::exists(arguments[1]));
    }

    void runFailures()
    {
        // A tool that succeeds without printing anything gives an empty page, not a failure. The
        // title then falls back to "@" and the user name taken from the URL.
        const QString idle = fakeTool("idle", "exit 0");
        // The data source is a temporary, but it lives until the end of the full expression and so
        // through the whole wait.
        auto page = waitTask(source(idle)->extractInstagramProfilePage(kProfile, {}, {}, 1, 12, {}));
        QCOMPARE(page.title, QStringLiteral("@night.owl"));
        QCOMPARE(page.profileUrl, QStringLiteral("https://www.instagram.com/night.owl/"));
        QVERIFY(page.posts.isEmpty());

        // This tool would succeed if it were started. The four calls below must be refused on
        // their arguments alone.
        const QString never = fakeTool("never", "exit 0");
        const auto refused = source(never);
        // The range 0-3 breaks the 1-based rule, and 5-4 below ends before it starts.
        QCOMPARE(failureText(test::failureOf(refused->extractInstagramProfilePage(kProfile, {}, {}, 0, 3, {}))),
                 QStringLiteral("Invalid argument (range): Instagram profile range must be 1-based and bounded: 0-3"));
        QCOMPARE(failureText(test::failureOf(refused->extractInstagramProfilePage(kProfile, {}, {}, 5, 4, {}))),
                 QStringLiteral("Invalid argument (range): Instagram profile range must be 1-based and bounded: 5-4"));
        QCOMPARE(failureText(test::failureOf(
                     refused->extractInstagramProfilePage(QStringLiteral("https://www.instagram.com/p/AbC/"), {}, {}, 1, 2, {}))),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.unsupportedUrl): URL is not an Instagram profile"));
        QVERIFY(failureText(test::failureOf(refused->extractInstagramProfilePage(kProfile, {}, {}, 1, 2,
                                                                                  QStringLiteral("nonsense"))))
                    .contains(QStringLiteral("invalid_proxy_url")));
        // No recorded arguments means that the range, the URL and the proxy were all rejected
        // before a process was started.
        QVERIFY(argumentsOf("never").isEmpty());
        QCOMPARE(failureText(test::failureOf(source(std::nullopt)->extractInstagramProfilePage(kProfile, {}, {}, 1, 2, {}))),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.binaryNotFound): gallery-dl binary not found"));

        // The reason is read from the error output: a 401 there, with a failing exit code, becomes
        // loginRequired. Only the start is compared, as the message follows it.
        const QString denied = fakeTool("denied", "echo 'HttpError: 401 Unauthorized' >&2\nexit 1");
        QVERIFY(failureText(test::failureOf(source(denied)->extractInstagramProfilePage(kProfile, {}, {}, 1, 2, {})))
                    .startsWith(QStringLiteral("GalleryDlException(GalleryDlErrorType.loginRequired)")));
    }

    // A hang ends at the time limit, or at once when the listing is cancelled.
    void hangsEndAtTheLimitOrOnCancel()
    {
        // With exec the shell is replaced by sleep, so ending the process ends the sleep itself
        // and leaves no child behind.
        const QString hang = fakeTool("hang", "exec sleep 600");
        QCOMPARE(failureText(test::failureOf(
                     source(hang, std::chrono::seconds(1))->extractInstagramProfilePage(kProfile, {}, {}, 1, 2, {}))),
                 QStringLiteral("GalleryDlException(GalleryDlErrorType.timeout): Instagram profile extraction timed out"));
        auto stop = ProcessCancellation::create();
        // The timer fires once the event loop runs, which is while failureOf waits for the
        // listing. This source has the 60 second limit, and a timeout would arrive as another
        // exception type and land in the last handler.
        QTimer::singleShot(0, stop.get(), [stop] { stop->cancel(); });
        const auto error = test::failureOf(source(hang)->extractInstagramProfilePage(kProfile, {}, {}, 1, 2, {}, stop));
        try {
            std::rethrow_exception(error);
        } catch (const ProcessCancelledException&) {
        } catch (...) {
            QFAIL("not a cancellation");
        }
    }
};

KORVEL_TEST_CLASS(InstagramProfileTest);
#include "tst_instagram_profile.moc"
