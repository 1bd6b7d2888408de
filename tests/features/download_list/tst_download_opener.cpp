#include "core/platform/desktop/desktop_files.h"
#include "recording_studio_launcher.h"
#include "core/utils/process/latch.h"
#include "command_fixture.h"
#include "features/download_list/presentation/download_files.h"
#include "features/download_list/presentation/download_opener.h"
#include "list_fixtures.h"
#include "snack_bar_feedback.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>

using namespace korvel;
using namespace korvel::test;

namespace {

// A desktop whose file manager and opener answer as told.
struct FakeDesktopBus {
    bool fileManagerAnswers = true;
    DesktopLaunchResult openerResult{true, 0, {}, false};
    QStringList shown;
    QStringList launched;

    // Both callbacks capture this and read the answers when called, so a test may change them
    // after the desktop is built, but the bus must outlive the desktop.
    std::shared_ptr<LinuxDesktopFiles> desktop()
    {
        return std::make_shared<LinuxDesktopFiles>(
            [this](QStringList uris) -> QCoro::Task<bool> {
                shown << uris;
                co_return fileManagerAnswers;
            },
            [this](QString program, QStringList arguments) -> QCoro::Task<DesktopLaunchResult> {
                // Program and arguments become one string: xdg-open with the argument /tmp/x is
                // recorded as "xdg-open /tmp/x".
                launched << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
                co_return openerResult;
            });
    }
};

class RecordedPlayerScreens final : public PlayerScreens {
public:
    // Keeps a reference to the caller's list, which must outlive this object.
    explicit RecordedPlayerScreens(QList<qint64>& opened)
        : m_opened(opened)
    {
    }
    void openPlayerScreen(const DownloadEntity& download) override { m_opened.append(download.id); }

private:
    QList<qint64>& m_opened;
};

} // namespace

class DownloadOpenerTest : public QObject {
    Q_OBJECT

    CommandFixture m_f;
    // Held by pointer so that init() can replace it; dropping the old directory also deletes the
    // files a previous test left there.
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeDesktopBus m_bus;
    // Download id and autoPlay flag, in the order showDetail was called.
    QList<std::pair<qint64, bool>> m_detail;
    std::shared_ptr<RecordingStudioLauncher> m_studio = std::make_shared<RecordingStudioLauncher>();

    // The temporary opener lives until the end of the full expression, so in
    // waitTask(opener().openPlayer(...)) it is still there while the task runs.
    DownloadOpener opener() { return DownloadOpener(deps()); }
    DownloadOpener::Deps deps()
    {
        // playerScreens and openImageViewer stay unset here; the tests about them bind them on
        // their own copy of the Deps.
        DownloadOpener::Deps deps{.target = m_f.target, .feedback = feedbackOn(m_f.bar.get())};
        deps.desktop = m_bus.desktop();
        deps.queue = m_f.queue;
        deps.files = std::make_shared<DiskDownloadFileCheck>();
        deps.studio = m_studio;
        deps.destinationHasRightPanel = [] { return true; };
        deps.rightPanelShowsDetail = [] { return false; };
        deps.showDetail = [this](const DownloadEntity& d, bool autoPlay) { m_detail.append({d.id, autoPlay}); };
        return deps;
    }
    // Writes a one-byte file under the name the entity carries and points savePath at its folder,
    // so entity and disk agree. Needs the directory made by init().
    DownloadEntity onDisk(qint64 id, const QString& name)
    {
        DownloadEntity d = download(id, DownloadStatus::completed, name);
        d.savePath = m_dir->path();
        QFile file(m_dir->filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return d;
    }

private Q_SLOTS:
    void init()
    {
        m_f = CommandFixture{};
        m_dir = std::make_unique<QTemporaryDir>();
        m_bus = FakeDesktopBus{};
        m_detail.clear();
        // The launcher itself is kept for the life of the test object, so its requests have to be
        // emptied by hand.
        m_studio->requests.clear();
    }

    // A row's convert hands the studio the file inside its save folder;
    // a file gone from the disk opens nothing.
    void convertOpensTheStudioOnThePresentFile()
    {
        const DownloadEntity d = onDisk(4, QStringLiteral("clip.mp4"));
        waitTask(opener().launchStudioTool(m_f.view.get(), d, StudioToolId::convert));
        QCOMPARE(m_studio->requests.size(), 1);
        QCOMPARE(m_studio->requests[0].path, m_dir->filePath(QStringLiteral("clip.mp4")));
        QVERIFY(m_studio->requests[0].tool == StudioToolId::convert);
        // The entity still says completed; just the disk has changed. The count staying at 1 below
        // shows that the second launch looked at the disk again.
        QFile::remove(m_dir->filePath(QStringLiteral("clip.mp4")));
        waitTask(opener().launchStudioTool(m_f.view.get(), d, StudioToolId::compress));
        QCOMPARE(m_studio->requests.size(), 1);
    }

    void revealSelectsTheFileThroughTheFileManager()
    {
        const DownloadEntity d = onDisk(1, QStringLiteral("clip.mp4"));
        waitTask(opener().openFileLocation(m_f.view.get(), d));
        QCOMPARE(m_bus.shown, QStringList{QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("clip.mp4"))).toString()});
        QVERIFY(m_bus.launched.isEmpty());
        QCOMPARE(m_f.toast(), QStringLiteral("downloads.fileOpened"));
    }

    // Holds the file manager's answer back with a latch, destroys the opener in between, and
    // checks that the resumed task still ends but shows no toast.
    void aRevealAnsweredAfterTheOpenerIsGoneShowsNothing()
    {
        Latch answer;
        bool asked = false;
        DownloadOpener::Deps held = deps();
        held.desktop = std::make_shared<LinuxDesktopFiles>(
            [&](QStringList) -> QCoro::Task<bool> {
                asked = true;
                co_await answer.wait();
                co_return true;
            },
            [](QString, QStringList) -> QCoro::Task<DesktopLaunchResult> { co_return DesktopLaunchResult{}; });
        const std::shared_ptr<DesktopFiles> desktop = held.desktop;
        auto opener = std::make_unique<DownloadOpener>(held);
        QCoro::Task<> reveal = opener->openFileLocation(m_f.view.get(), onDisk(1, QStringLiteral("clip.mp4")));
        // Once asked is true the reveal is suspended at the latch. Destroying the opener before
        // that point would not exercise a late answer.
        QTRY_VERIFY(asked);
        opener.reset();
        answer.open();
        waitTask(std::move(reveal));
        QCOMPARE(m_f.toast(), QString());
    }

    void withoutAFileManagerTheFolderGoesToTheOpener_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("exit 0") << true << 0 << "downloads.fileOpened";
        QTest::newRow("exit 1 is a failure") << false << 1 << "downloads.revealFailed";
    }

    void withoutAFileManagerTheFolderGoesToTheOpener()
    {
        QFETCH(bool, ok);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        m_bus.fileManagerAnswers = false;
        m_bus.openerResult = DesktopLaunchResult{ok, exitCode, {}, false};
        const DownloadEntity d = onDisk(1, QStringLiteral("clip.mp4"));
        waitTask(opener().openFileLocation(m_f.view.get(), d));
        // The opener gets the folder and not the file, since xdg-open on clip.mp4 would start a
        // player instead of showing where the file is.
        QCOMPARE(m_bus.launched, QStringList{QStringLiteral("xdg-open ") + m_dir->path()});
        QCOMPARE(m_f.toast(), message);
    }

    void nothingOutsideTheSaveFolderIsTouched_data()
    {
        QTest::addColumn<QString>("filename");
        // Joined to a save folder /tmp/x, this name would lead to /tmp/secret.mp4.
        QTest::newRow("climbs out") << "../secret.mp4";
        QTest::newRow("absolute") << "/etc/passwd";
    }

    void nothingOutsideTheSaveFolderIsTouched()
    {
        QFETCH(QString, filename);
        DownloadEntity d = download(9, DownloadStatus::completed, filename);
        d.savePath = m_dir->path();
        waitTask(opener().openFileLocation(m_f.view.get(), d));
        waitTask(opener().openPlayer(m_f.view.get(), d));
        waitTask(opener().launchStudioTool(m_f.view.get(), d, StudioToolId::convert));
        opener().share(m_f.view.get(), d);
        QVERIFY(m_studio->requests.isEmpty());
        QVERIFY(m_bus.shown.isEmpty());
        QVERIFY(m_bus.launched.isEmpty());
        // An empty call list sets this apart from a missing file, which is revalidated and
        // reported: a name leading outside the folder causes neither.
        QVERIFY(m_f.target->calls.isEmpty());
        QVERIFY(!m_f.bar->showing());
    }

    void missingFileIsMarkedAndReported()
    {
        DownloadEntity d = download(3, DownloadStatus::completed, QStringLiteral("gone.mp4"));
        d.savePath = m_dir->path();
        waitTask(opener().openFileLocation(m_f.view.get(), d));
        // The target is asked to check the download again, by id, besides the toast the user sees.
        QCOMPARE(m_f.target->calls, QStringList{QStringLiteral("revalidate 3")});
        QCOMPARE(m_f.toast(), QStringLiteral("downloads.fileMissingError"));
        QVERIFY(m_bus.shown.isEmpty());
    }

    void onlyFinishedDownloadsOpen()
    {
        DownloadEntity d = onDisk(1, QStringLiteral("clip.mp4"));
        // The file is on disk, so the status alone holds the player back. The comparison of
        // m_detail below also proves that this call added no entry.
        d.status = DownloadStatus::downloading;
        waitTask(opener().openPlayer(m_f.view.get(), d));
        QVERIFY(m_bus.launched.isEmpty());
        d.status = DownloadStatus::completed;
        waitTask(opener().openPlayer(m_f.view.get(), d, true));
        QCOMPARE(m_detail, (QList<std::pair<qint64, bool>>{{1, true}}));
        waitTask(opener().openPlayer(m_f.view.get(), onDisk(2, QStringLiteral("notes.srt"))));
        QCOMPARE(m_bus.shown.size(), 1); // a subtitle is revealed instead
    }

    // With the full-window player bound, a played video or song goes there
    // (or to the overlay it asks first) even while the right panel shows a
    // download; without the viewer an image opens in the desktop's own.
    void aPlayOpensThePlayerScreen()
    {
        QList<qint64> screens;
        DownloadOpener::Deps bound = deps();
        // The panel already showing a download is the case that could draw the play away from the
        // player screen.
        bound.rightPanelShowsDetail = [] { return true; };
        bound.playerScreens = std::make_shared<RecordedPlayerScreens>(screens);
        DownloadOpener withScreen(bound);
        waitTask(withScreen.openPlayer(m_f.view.get(), onDisk(1, QStringLiteral("clip.mp4")), true));
        waitTask(withScreen.openPlayer(m_f.view.get(), onDisk(2, QStringLiteral("song.m4a"))));
        QCOMPARE(screens, (QList<qint64>{1, 2}));
        QVERIFY(m_detail.isEmpty());
        waitTask(withScreen.openPlayer(m_f.view.get(), onDisk(3, QStringLiteral("photo.jpg"))));
        QCOMPARE(screens, (QList<qint64>{1, 2}));
    }

    // With the viewer bound, an image opens in it: a gallery-dl image among
    // the finished images of its address, by file name, when there are two
    // or more; any other image alone.
    void anImageOpensInTheViewer_data()
    {
        QTest::addColumn<qint64>("opened");
        // Ids handed to the viewer beside the opened image, in order; empty when the image is
        // shown alone.
        QTest::addColumn<QList<qint64>>("carousel");
        // Of the seven downloads, 4 is still running, 5 is a video, 6 has another address and 7
        // another method. That leaves 1, 2 and 3, and their names a_1.webp, b_2.png, c_3.jpg put
        // them in the order 3, 2, 1.
        QTest::newRow("gallery image") << qint64(2) << QList<qint64>{3, 2, 1};
        QTest::newRow("the only image of its address") << qint64(6) << QList<qint64>{};
        QTest::newRow("not from gallery-dl") << qint64(7) << QList<qint64>{};
    }
    void anImageOpensInTheViewer()
    {
        QFETCH(qint64, opened);
        QFETCH(QList<qint64>, carousel);
        const auto gallery = [this](qint64 id, const QString& name, const QString& url) {
            DownloadEntity d = onDisk(id, name);
            d.url = url;
            d.downloadMethod = DownloadMethod::galleryDl;
            return d;
        };
        const QString album = QStringLiteral("https://example.org/album");
        // a_0.png sorts before the other names, so counting a running download would put 4 at the
        // front of the carousel.
        DownloadEntity running = gallery(4, QStringLiteral("a_0.png"), album);
        running.status = DownloadStatus::downloading;
        // Shares the album's address and would sort between a_1.webp and b_2.png, so the download
        // method alone keeps it out.
        DownloadEntity plain = onDisk(7, QStringLiteral("b_1.jpg"));
        plain.url = album;
        m_f.target->current.downloads = {gallery(1, QStringLiteral("c_3.jpg"), album),
                                         gallery(2, QStringLiteral("b_2.png"), album),
                                         gallery(3, QStringLiteral("a_1.webp"), album),
                                         running,
                                         gallery(5, QStringLiteral("a_2.mp4"), album),
                                         gallery(6, QStringLiteral("solo.png"), QStringLiteral("https://example.org/solo")),
                                         plain};
        QList<std::pair<qint64, QList<qint64>>> shown;
        DownloadOpener::Deps bound = deps();
        bound.openImageViewer = [&shown](const DownloadEntity& d, const QList<DownloadEntity>& images) {
            QList<qint64> ids;
            for (const DownloadEntity& image : images)
                ids.append(image.id);
            shown.append({d.id, ids});
        };
        DownloadOpener withViewer(bound);
        // A copy, so the iterator found below stays valid whatever the call does to the target's
        // list. The data rows use ids from this list, so the search finds one.
        const auto downloads = m_f.target->current.downloads;
        const auto found = std::find_if(downloads.begin(), downloads.end(),
                                        [opened](const DownloadEntity& d) { return d.id == opened; });
        waitTask(withViewer.openPlayer(m_f.view.get(), *found));
        QCOMPARE(shown, (QList<std::pair<qint64, QList<qint64>>>{{opened, carousel}}));
        QVERIFY(m_bus.launched.isEmpty());
    }

    void tapSeedsTheQueueOnlyForPlayableMedia()
    {
        const QString group = QStringLiteral("src__sel_0123456789abcdef");
        DownloadEntity a = inPlaylist(onDisk(1, QStringLiteral("a.mp4")), group, 1);
        DownloadEntity b = inPlaylist(onDisk(2, QStringLiteral("b.mp4")), group, 2);
        m_f.target->current.downloads = {a, b};
        waitTask(opener().openRow(m_f.view.get(), b, false));
        QCOMPARE(m_f.queue->count(), 2);
        // The index counts from zero: tapping b, the second of the two, gives 1.
        QCOMPARE(m_f.queue->currentIndex(), 1);
        // Tapping a failed row shows its detail without autoplay and leaves the two queued items
        // as they were.
        DownloadEntity failed = inPlaylist(download(3, DownloadStatus::failed), group, 3);
        waitTask(opener().openRow(m_f.view.get(), failed, false));
        QCOMPARE(m_f.queue->count(), 2); // the user's queue is left alone
        QCOMPARE(m_detail.last(), (std::pair<qint64, bool>{3, false}));
    }

    void realOpenerExitCodes()
    {
        const auto launch = LinuxDesktopFiles::processLauncher(m_f.timers);
        const DesktopLaunchResult ok = waitTask(launch(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}));
        QVERIFY(ok.ok);
        const DesktopLaunchResult one = waitTask(launch(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo no >&2; exit 1")}));
        QVERIFY(!one.ok);
        QCOMPARE(one.exitCode, 1);
        // The shell writes "no" and a newline to its error stream; the result carries the text
        // without the newline.
        QCOMPARE(one.errorOutput, QStringLiteral("no"));
        // A program that cannot be started has to end as a failed result too, not leave the caller
        // waiting.
        const DesktopLaunchResult missing = waitTask(launch(QStringLiteral("/nonexistent/opener"), {}));
        QVERIFY(!missing.ok);
    }

    void openerStillRunningAfterTheGraceTimeSucceeds()
    {
        const auto launch = LinuxDesktopFiles::processLauncher(m_f.timers);
        std::optional<DesktopLaunchResult> result;
        // The opener writes down its process id: the launch leaves it running, and the test ends it.
        const QString pidFile = m_dir->filePath(QStringLiteral("opener.pid"));
        // After -c and the script, sh takes the next argument as $0, so the path needs no quoting
        // inside the script. exec puts sleep in the shell's place under the same process id, so
        // the id written down is the one to kill.
        const QStringList arguments{QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\"; exec sleep 60"), pidFile};
        // The lambda has a name because its coroutine reads the captures through the lambda
        // object, which must live until the task is done.
        auto body = [&]() -> QCoro::Task<> {
            result = co_await launch(QStringLiteral("sh"), arguments);
        };
        auto task = body();
        // The grace timer must be pending before the clock is advanced; advancing earlier would
        // pass no time for it.
        QTRY_COMPARE_WITH_TIMEOUT(m_f.timers->pendingCount(), size_t(1), 5000);
        QVERIFY(!result);
        m_f.timers->advance(LinuxDesktopFiles::graceTime);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        // An opener still running when the grace time ends counts as launched: ok and timedOut are
        // both set.
        QVERIFY(result->ok);
        QVERIFY(result->timedOut);

        // Returns 0 until the closing newline is there, so a half-written id, such as 12 out of
        // 1234, is not taken for the whole.
        const auto writtenPid = [&pidFile] {
            QFile file(pidFile);
            const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return text.endsWith('\n') ? text.trimmed().toInt() : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(writtenPid() > 0, 5000);
        // Must be above zero, as the wait before it ensures: kill with 0 would signal the test's
        // own process group.
        const pid_t opener = writtenPid();
        QCOMPARE(::kill(opener, SIGKILL), 0);
        // Gone once the launcher has reaped it; the launcher then lets its process object go.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(opener, 0) != 0 && errno == ESRCH, 5000);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc has to be included after it.
KORVEL_TEST_CLASS(DownloadOpenerTest);
#include "tst_download_opener.moc"
