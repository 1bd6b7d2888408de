/*
 * Runs LegacyInboxSubmission from an inbox download to the starter, with doubles that record what
 * reaches them. LegacyStarting owns the doubles: a test adjusts them, calls start, which builds a
 * new submission and waits for its task, and then reads what was recorded. The request vault works
 * over in-memory secrets, so a test can read back what was kept for a retry or make the writes
 * fail. The tests cover page downloads, which are extracted first, and POSTs of a manifest, which
 * go straight to the starter.
 */
#include "companion_download_fakes.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/download_submission/data/legacy_inbox_submission.h"
#include "features/ytdlp/data/ytdlp/adaptive_one_shot_request.h"
#include "support/manual_clock.h"
#include "support/memory_secrets.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Plays the stored rows of started downloads. Removed ids are kept in call order, so a test sees a
// double removal as well as a missing one.
class MemoryStartedRows final : public LegacyStartedRows {
public:
    // One answer for whatever id is asked; false plays a row that is over by the time the
    // submission looks.
    bool toRun = true;
    QList<qint64> removed;
    QCoro::Task<bool> stillToRun(qint64) override { co_return toRun; }
    QCoro::Task<> remove(qint64 id) override {
        removed << id;
        co_return;
    }
};

struct LegacyStarting {
    std::shared_ptr<FolderSubmitter> submitter = std::make_shared<FolderSubmitter>();
    std::shared_ptr<RecordingStarter> starter = std::make_shared<RecordingStarter>();
    std::shared_ptr<SubtitleExtraction> extraction = std::make_shared<SubtitleExtraction>();
    std::shared_ptr<DownloadRefererHolder> referers = std::make_shared<DownloadRefererHolder>();
    // Has to stay above requests: members are initialised in the order they are declared, and the
    // vault is built from this pointer. Both share the one object, so setting failWrites later
    // still reaches the vault.
    std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
    std::shared_ptr<BrowserDirectRequestVault> requests =
        std::make_shared<BrowserDirectRequestVault>(secrets, std::make_shared<ManualClock>());
    std::shared_ptr<MemoryStartedRows> rows = std::make_shared<MemoryStartedRows>();
    // Read when start puts the services together, so a test has to change it before that call.
    FormatPresetExtended preset;

    // Gives the extraction a single 720p quality, so a test can recognise it in the started
    // request or clear it to play a target without any.
    LegacyStarting() {
        Quality best;
        best.qualityText = u"720p"_s;
        best.encryptedUrl = u"ytdlp:720:mp4"_s;
        extraction->qualities = {best};
    }
    // Waits until the submission's task is done, so a test can look at the doubles right after it.
    // An exception of the task comes out of this call, which the refusal tests rely on.
    void start(LegacyInboxDownload download) {
        // The cookie folder lies under the submitter's temporary home, where a test can look for
        // leftovers.
        BrowserHandoffServices services{submitter, starter, extraction, referers, settingsWithPreset(preset),
                                        submitter->home.path() + u"/cookies"_s};
        auto submission = std::make_shared<LegacyInboxSubmission>(
            LegacyInboxSubmission::Deps{services, requests, rows, u"[korvel-dl]"_s},
            DownloadPathSuggestionService(Brand::korvel));
        waitTask(submission->start(std::move(download)));
    }
    // Row 1 is the one download a test starts, the same id that turns up in rows->removed. The
    // address repeats the target of pageDownload and has to change together with it. An empty
    // result means that nothing was kept.
    std::optional<BrowserDirectRequestContext> kept() { return waitTask(requests->read(1, u"https://cdn.example.org/m.mp4"_s)); }
};

// A download without cookies, headers or a POST; a test adds the one it is about.
LegacyInboxDownload pageDownload() {
    LegacyInboxDownload download;
    download.target = u"https://cdn.example.org/m.mp4"_s;
    download.title = u"Page title"_s;
    download.kind = u"page"_s;
    download.context = LegacyPageContext{u"https://blog.example.org/p"_s, u"Page title"_s, std::nullopt, std::nullopt};
    return download;
}

} // namespace

class LegacyInboxSubmissionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The target is extracted with the browser's cookies in a file, its
    // first quality started with the page's title; the page is its referer.
    void theTargetsFirstQualityStarts() {
        LegacyStarting legacy;
        LegacyInboxDownload download = pageDownload();
        download.cookies = u"# Netscape HTTP Cookie File\ncdn.example.org\tFALSE\t/\tTRUE\t0\ts\t1\n"_s;
        // Passed as a copy, because the cookies and the target are compared further down.
        legacy.start(download);
        QCOMPARE(legacy.extraction->asked.size(), 1);
        QVERIFY(legacy.extraction->cookieFileWasThere);
        // The extraction saw the cookie file, yet the folder is empty once start has returned, so
        // the cookies do not stay on disk.
        QVERIFY(QDir(legacy.submitter->home.path() + u"/cookies"_s).isEmpty());
        QCOMPARE(legacy.starter->started.size(), 1);
        const StartDownloadRequest& request = legacy.starter->started.first();
        QCOMPARE(request.quality.encryptedUrl, u"ytdlp:720:mp4"_s);
        QCOMPARE(request.videoInfo.title, u"Page title"_s);
        QCOMPARE(request.cookiesNetscapeContent, download.cookies);
        QVERIFY(request.savePath.startsWith(legacy.submitter->baseFolder()));
        QCOMPARE(legacy.referers->lookup(download.target), std::optional(u"https://blog.example.org/p"_s));
        // The cookies make the request worth keeping for a retry.
        const auto kept = legacy.kept();
        QVERIFY(kept && kept->netscapeCookies == download.cookies);
    }

    // A target without qualities is no error: start returns normally and the starter is not
    // called.
    void nothingStartsWithoutAQuality() {
        LegacyStarting legacy;
        legacy.extraction->qualities.clear();
        legacy.start(pageDownload());
        QVERIFY(legacy.starter->started.isEmpty());
    }

    // A held row whose request could not be kept is taken back; a started
    // one keeps going; a row already over leaves no request behind.
    void theRequestKeptForRetries_data() {
        QTest::addColumn<bool>("autoStart");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<bool>("toRun");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("kept");
        // Held means autoStart is false: the download is queued, the secret cannot be written, row
        // 1 is removed and start throws. The next row fails to write in the same way but is
        // already running, so it stays and start returns.
        QTest::newRow("held, refused") << false << false << true << true << false;
        QTest::newRow("started, refused") << true << false << true << false << false;
        QTest::newRow("started, kept") << true << true << true << false << true;
        // The write itself would succeed here, but the row is over, so reading the request back
        // must find nothing.
        QTest::newRow("already over") << true << true << false << false << false;
    }
    void theRequestKeptForRetries() {
        QFETCH(bool, autoStart);
        QFETCH(bool, writes);
        QFETCH(bool, toRun);
        QFETCH(bool, removed);
        QFETCH(bool, kept);
        LegacyStarting legacy;
        legacy.submitter->settings.autoStartDownloads = autoStart;
        legacy.secrets->failWrites = !writes;
        legacy.rows->toRun = toRun;
        LegacyInboxDownload download = pageDownload();
        // A header is enough to make the request worth keeping, as the cookies are in the first
        // test. Without it the "started, kept" row would have nothing to find.
        download.headers = {{u"x-token"_s, u"t"_s}};
        if (removed)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, legacy.start(download));
        else
            legacy.start(download);
        // The starter has been called in every row, even where start threw: the row is first
        // created and then taken back.
        QCOMPARE(legacy.starter->started.first().startQueued, !autoStart);
        QCOMPARE(legacy.rows->removed, removed ? QList<qint64>{1} : QList<qint64>{});
        QCOMPARE(legacy.kept().has_value(), kept);
    }

    // A browser POST of a manifest is replayed once, never held, with the
    // fixed quality of a stream.
    void aPostIsStartedOnce() {
        LegacyStarting legacy;
        // Asks for downloads to be held, so that startQueued being false below shows the POST
        // overruling the setting.
        legacy.submitter->settings.autoStartDownloads = false;
        LegacyInboxDownload download = pageDownload();
        download.kind = u"hls"_s;
        // Clears just the download's own title. The page context still says "Page title", and the
        // expected "Browser stream" shows that it does not step in.
        download.title = QString();
        download.post = BrowserSensitiveRequest{u"POST"_s, u"YT1i"_s};
        legacy.start(download);
        // Without an extraction the 720p quality of the fixture has no way into the request, so
        // the quality has to be the fixed one.
        QVERIFY(legacy.extraction->asked.isEmpty());
        const StartDownloadRequest& request = legacy.starter->started.first();
        QVERIFY(request.adaptiveOneShotRequest);
        QVERIFY(!request.startQueued);
        QCOMPARE(request.quality.encryptedUrl, u"ytdlp:best:mp4"_s);
        QCOMPARE(request.videoInfo.title, u"Browser stream"_s);
        QCOMPARE(request.videoInfo.platform, std::optional(u"browser"_s));
    }

    void aRefusedPostRaisesItsError() {
        LegacyStarting legacy;
        // The starter's refusal has to reach the caller as an AppException, not be swallowed or
        // turned into another type.
        legacy.starter->refusal = AppException::download(u"no space"_s, {}, Json("insufficient_disk_space"));
        LegacyInboxDownload download = pageDownload();
        download.kind = u"dash"_s;
        download.post = BrowserSensitiveRequest{u"POST"_s, u"YT1i"_s};
        QVERIFY_THROWS_EXCEPTION(AppException, legacy.start(download));
    }
};

KORVEL_TEST_CLASS(LegacyInboxSubmissionTest);
#include "tst_legacy_inbox_submission.moc"
