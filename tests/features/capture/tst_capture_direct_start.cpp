/*
 * Checks how a direct download request from the popup passes through CaptureDownloadCoordinator,
 * which starts it, reports it as failed or hands it back to the home flow. Several tests use
 * DirectStartFixture, where the extraction and the start answer from tables; two others run a real
 * home controller against a local HTTP server. Changes in the download list reach the coordinator
 * through handleDownloadsStateChange, called by hand or on a notifier's signal. The outcome is
 * read from the results the popup recorder kept, in the order they arrived. initTestCase makes the
 * clip and starts the server once for the whole class.
 */
#include "features/capture/results_only_popup.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_lookups.h"
#include "features/capture/domain/capture_selection.h"
#include "features/capture/presentation/capture_home_flow.h"
#include "features/capture/presentation/capture_popup_side.h"
#include "features/capture/presentation/home_download_capture_flow.h"
#include "features/capture/presentation/capture_download_coordinator.h"
#include "features/capture/presentation/coordinator_capture_popup_reports.h"
#include "features/capture/presentation/floating_window.h"
#include "features/capture/presentation/main_window_capture_popup_side.h"
#include "features/capture/wiring/capture_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "fake_clipboard.h"
#include "support/manual_clock.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "home_real_road.h"
#include "support/test_files.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QtTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// The popup as the coordinator reaches it: it keeps every result.
class CapturePopupRecorder final : public korvel::test::ResultsOnlyPopup {
public:
    // Kept in arrival order; the tests read the first entry as the start and the last as the
    // latest outcome.
    std::vector<PopupActionResult> results;
    QCoro::Task<> hide() override { co_return; }
    QCoro::Task<> setActionResult(PopupActionResult result) override
    {
        results.push_back(std::move(result));
        co_return;
    }
    QCoro::Task<> setOutputSummary(std::optional<Json>) override { co_return; }
    bool isVisible() const override { return true; }
};

// One line per result: its kind and its text (the file name or the message).
QStringList capturePopupLines(const std::vector<PopupActionResult>& results)
{
    // Indexed by the number of the result's kind, so the names must stand in the order of
    // PopupActionResult::Kind, and a new kind needs a name here too.
    static const QStringList kinds{QStringLiteral("started"), QStringLiteral("completed"), QStringLiteral("failed"),
                                   QStringLiteral("authRequired")};
    QStringList lines;
    for (const PopupActionResult& result : results) {
        // For example, a started result for Clip.mp4 gives "started Clip.mp4", and a sign-in
        // result gives just "authRequired", since neither condition below adds text to it.
        QString line = kinds[int(result.kind)];
        if (result.kind == PopupActionResult::Kind::started || result.kind == PopupActionResult::Kind::completed)
            line += QLatin1Char(' ') + result.filename;
        if (result.kind == PopupActionResult::Kind::failed)
            line += QLatin1Char(' ') + result.message;
        lines << line;
    }
    return lines;
}

// The address is derived from the text, so "720p" gets "ytdlp:720p" and qualities with different
// texts never share an address.
Quality captureQuality(const QString& text, MediaType type = MediaType::video)
{
    Quality quality;
    quality.qualityText = text;
    quality.encryptedUrl = QStringLiteral("ytdlp:") + text;
    quality.mediaType = type;
    return quality;
}

// Keeps the qualities in the order given. An empty list makes a page that was read successfully
// but offers nothing to download.
VideoInfo captureMedia(const QString& url, const QStringList& qualities)
{
    VideoInfo info;
    info.url = url;
    info.title = QStringLiteral("Clip");
    for (const QString& text : qualities)
        info.availableQualities << captureQuality(text);
    return info;
}

// Leaves the preset snapshot unset; a test that needs a certain preset adds it with
// withPresetSnapshot.
CaptureDownloadRequest directRequest(const QString& url, const QString& operationId = QStringLiteral("op"))
{
    CaptureDownloadRequest request;
    request.operationId = operationId;
    request.preview.rawUrl = url;
    request.directDownload = true;
    return request;
}

// The popup's surroundings: a fixed preset, the recording popup, and the
// URLs the capture was let offer again.
class RecordingPopupSide final : public CapturePopupSide {
public:
    // A test changes this before its request is made, because DirectStartFixture::run copies it
    // into the request at that moment.
    ActivePresetState preset = defaultPreset();
    std::shared_ptr<CapturePopupRecorder> popup = std::make_shared<CapturePopupRecorder>();
    QStringList retried;

    ActivePresetState activePreset() override { return preset; }
    std::shared_ptr<FloatingWindow> window() override { return popup; }
    // Only records the address. An empty list at the end therefore shows that no request was
    // offered again.
    void allowRetry(const QString& url) override { retried << url; }
    bool willRetry(qint64) override { return false; }
};

// A home flow that answers from tables: extraction gives the media of a URL
// (or fails with `extractionError`), a start succeeds with row 7 unless
// `startFailure` is set.
class TableHomeFlow final : public CaptureHomeFlow {
public:
    // What the extractor would find, by address. It is separate from the cache below, so a test
    // can tell a fresh extraction from a remembered one.
    QHash<QString, VideoInfo> media;
    QHash<QString, VideoInfo> cache;
    std::optional<QString> extractionError;
    std::optional<QString> startFailure;
    std::optional<PlatformQualityPreference> saved;
    // One entry for each extractor call, failed ones included, which lets a test count how often a
    // page was read.
    QStringList extracted;
    std::vector<CaptureSelection> starts;
    DownloadEntity row;

    // The one download this flow knows. Its folder and file name together give the path
    // /media/saved/Clip.mp4 that a completed result is expected to carry.
    TableHomeFlow()
    {
        row.id = 7;
        row.filename = QStringLiteral("Clip.mp4");
        row.savePath = QStringLiteral("/media/saved");
        row.status = DownloadStatus::downloading;
    }

    SettingsState settings() override { return {}; }
    std::optional<VideoInfo> cachedExtraction(const QString& url) override
    {
        // Returns no value for an unknown address instead of an empty VideoInfo, so that a miss
        // cannot pass for a page without qualities.
        return cache.contains(url) ? std::optional(cache.value(url)) : std::nullopt;
    }
    void rememberExtraction(const QString& url, const VideoInfo& info) override { cache.insert(url, info); }
    QCoro::Task<std::shared_ptr<const CookieLeaseFile>> cookiesFileForUrl(QString) override
    {
        // An empty pointer: no cookies file goes with the extraction.
        co_return std::shared_ptr<const CookieLeaseFile>();
    }
    std::optional<QString> cookiesFromBrowser() override { return std::nullopt; }
    QStringList cookiesFromBrowserFallbackChain() override { return {}; }
    QCoro::Task<Result<VideoInfo>> extractVideoInfo(ExtractionRequest request) override
    {
        extracted << request.url;
        if (extractionError)
            co_return Result<VideoInfo>::failure(AppException::download(*extractionError));
        // An address missing from the table still succeeds, with an empty VideoInfo. A test that
        // expects a start has to insert its media first.
        co_return Result<VideoInfo>::success(media.value(request.url));
    }
    std::optional<PlatformQualityPreference> platformPreference(VideoPlatform) override { return saved; }
    QCoro::Task<DownloadStartResult> startSelected(VideoInfo, CaptureSelection selection, ProxyRouteSnapshot) override
    {
        // Recorded before the failure check, so a test can also look at the selection of a start
        // that failed.
        starts.push_back(selection);
        if (startFailure)
            co_return DownloadStartResult::failure(*startFailure);
        DownloadStartResult started;
        started.started = true;
        started.downloadId = row.id;
        co_return started;
    }
    std::optional<DownloadEntity> download(qint64 id) override
    {
        // Any id other than the row's gives no download, so a result with a file can only come
        // from the id that startSelected handed out.
        return id == row.id ? std::optional(row) : std::nullopt;
    }
};

// The coordinator over the recording popup side and the table home flow.
struct DirectStartFixture {
    std::shared_ptr<RecordingPopupSide> side = std::make_shared<RecordingPopupSide>();
    std::shared_ptr<TableHomeFlow> home = std::make_shared<TableHomeFlow>();
    // Declared after the two ports because its initialiser reads them, and members are initialised
    // in the order of declaration.
    std::unique_ptr<CaptureDownloadCoordinator> coordinator =
        std::make_unique<CaptureDownloadCoordinator>(side, home);

    // Returns true when the coordinator dealt with the request, which includes reporting a
    // failure, and false when the home flow has to ask the user. Each call uses the operation id
    // "op".
    bool run(const QString& url)
    {
        CaptureDownloadRequest request = directRequest(url);
        // The snapshot is taken at the call, so the preset as the test last left it is the one
        // that applies.
        request = request.withPresetSnapshot(capturePresetSnapshotOf(side->preset));
        return waitTask(coordinator->tryStartDirectDownload(request, {}));
    }
};

// Builds the expected text with the error classifier and the translation lookup instead of
// spelling it out, so a reworded hint does not break the row that uses it.
QString captureHintFor(const QString& message)
{
    return DownloadErrorCodeX::hint(DownloadErrorClassifier::classifyMessage(message), l10n::translationLookup());
}

const QString clipUrl = QStringLiteral("https://media.example/clip");

} // namespace

class TstCaptureDirectStart : public QObject {
    Q_OBJECT

private:
    // Both folders belong to the test object and are removed along with it, so they last through
    // all the tests.
    QTemporaryDir m_xdg;
    QTemporaryDir m_media;
    LocalHttpServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, so that whatever looks up a user folder later finds the temporary one and
        // not the real one.
        test::isolateXdgFolders(m_xdg.path());
        const QByteArray clip = makeClip(m_media.path(), 2);
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the test clip");
        // The request handler outlives this function and runs on the server's own threads, so it
        // holds the clip's bytes through a shared pointer instead of a reference to a local.
        const auto served = std::make_shared<std::string>(clip.toStdString());
        m_server.server().Get("/clip.mp4", [served](const httplib::Request&, httplib::Response& res) {
            res.set_content(*served, "video/mp4");
        });
        m_server.server().Get("/missing.mp4", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        // Started only after both routes are registered, so no request can arrive before its
        // handler is in place.
        m_server.start();
    }

    // Where a popup request ends: started here, reported as failed (and
    // offered again), or handed back for the home flow to ask the user.
    void aMissingPortIsRefused()
    {
        // Each port is left out in turn while the other is valid, so each null check is tested on
        // its own.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 CaptureDownloadCoordinator(nullptr, std::make_shared<TableHomeFlow>()));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 CaptureDownloadCoordinator(std::make_shared<RecordingPopupSide>(), nullptr));
    }

    // "qualities" is how many the page offers and "handled" is what the coordinator returns. An
    // unhandled request expects an empty popup list, because the home flow takes over from there
    // and the coordinator reports nothing.
    void aDirectRequestEndsWhereItShould_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("qualities");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("extractionError");
        QTest::addColumn<QString>("startFailure");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QStringList>("popup");
        // An empty text means that the step does not fail; the test then leaves the matching
        // option of the home flow unset.
        const QString none;
        QTest::newRow("one quality starts") << clipUrl << 1 << false << none << none << true
                                            << QStringList{QStringLiteral("started Clip.mp4")};
        // Manual mode asks the user only if there is something to choose, so one quality starts at
        // once and two, in the next row, are handed back.
        QTest::newRow("manual mode still starts a lone quality")
            << clipUrl << 1 << true << none << none << true << QStringList{QStringLiteral("started Clip.mp4")};
        QTest::newRow("manual mode with a choice asks") << clipUrl << 2 << true << none << none << false << QStringList{};
        // This has the same settings as the first row apart from the address, so the site alone is
        // why it is handed back.
        QTest::newRow("a TikTok page asks") << QStringLiteral("https://www.tiktok.com/@someone/video/7300000000000000001")
                                            << 1 << false << none << none << false << QStringList{};
        // The extraction itself succeeds here, so an empty page counts as a question for the user
        // and not as a failure.
        QTest::newRow("nothing to download asks") << clipUrl << 0 << false << none << none << false << QStringList{};
        // Counts as handled although nothing is started: the popup is told that the address is
        // invalid, and nobody is asked.
        QTest::newRow("not a web address")
            << QStringLiteral("not a link") << 1 << false << none << none << true
            << QStringList{QStringLiteral("failed ") + AppLocalizations::tr(QStringLiteral("home.urlInvalid"))};
        const QString gone = QStringLiteral("HTTP Error 404: Not Found");
        QTest::newRow("extraction failed") << clipUrl << 1 << false << gone << none << true
                                           << QStringList{QStringLiteral("failed ") + captureHintFor(gone)};
        // A message that asks for a sign-in gets its own kind of result instead of a failure with
        // a text.
        QTest::newRow("extraction wants a sign-in")
            << clipUrl << 1 << false << QStringLiteral("ERROR: Private video. Sign in if you've been granted access")
            << none << true << QStringList{QStringLiteral("authRequired")};
        // The reason for a failed start reaches the popup word for word, whereas the extraction
        // error above is turned into a hint first.
        QTest::newRow("the start failed") << clipUrl << 1 << false << none << QStringLiteral("No space left on device")
                                          << true << QStringList{QStringLiteral("failed No space left on device")};
    }
    void aDirectRequestEndsWhereItShould()
    {
        QFETCH(QString, url);
        QFETCH(int, qualities);
        QFETCH(bool, manual);
        QFETCH(QString, extractionError);
        QFETCH(QString, startFailure);
        QFETCH(bool, handled);
        QFETCH(QStringList, popup);
        DirectStartFixture f;
        f.side->preset.useManualMode = manual;
        QStringList offered;
        // Gives "720p" for one quality and "720p", "1080p" for two, since 720 + 360 * 1 is 1080.
        for (int i = 0; i < qualities; ++i)
            offered << QStringLiteral("%1p").arg(720 + 360 * i);
        f.home->media.insert(url, captureMedia(url, offered));
        if (!extractionError.isEmpty())
            f.home->extractionError = extractionError;
        if (!startFailure.isEmpty())
            f.home->startFailure = startFailure;
        QCOMPARE(f.run(url), handled);
        QCOMPARE(capturePopupLines(f.side->popup->results), popup);
        // True for the "failed" and "authRequired" rows alike: both must offer the address again.
        // A started request and one that was handed back must not.
        const bool failed = !popup.isEmpty() && !popup.first().startsWith(QLatin1String("started"));
        QCOMPARE(f.side->retried, failed ? QStringList{url} : QStringList{});
        // In manual mode the preset must not shape the download, so the selection carries no
        // config. A handled manual row has one start, which makes front() valid.
        if (manual && handled)
            QVERIFY(!f.home->starts.front().config);
    }

    // A copied URL whose popup download failed to start is reported again
    // at once when it is copied anew; one that started stays held back for
    // the minute.
    void aFailedStartLetsTheCopiedUrlBeReportedAgain_data()
    {
        QTest::addColumn<QString>("startFailure");
        QTest::addColumn<int>("reports");
        QTest::newRow("the start failed") << QStringLiteral("No space left on device") << 2;
        QTest::newRow("the download started") << QString() << 1;
    }
    void aFailedStartLetsTheCopiedUrlBeReportedAgain()
    {
        QFETCH(QString, startFailure);
        QFETCH(int, reports);
        const QString copied = QStringLiteral("https://vimeo.com/5");
        // The monitor takes ownership of the clipboard; this plain pointer is kept only to copy
        // texts into it and is valid as long as the monitor lives.
        auto* clipboard = new FakeClipboard;
        // Nothing moves the manual clock forward, so the minute never runs out. A second report
        // can then only come from the coordinator letting the address through again.
        const auto monitor = std::make_shared<ClipboardMonitorService>(std::unique_ptr<ClipboardSource>(clipboard),
                                                                       std::make_shared<ManualClock>());
        // Connected before the first copy so that the spy counts every report.
        QSignalSpy urls(monitor.get(), &ClipboardMonitorService::urlDetected);
        monitor->acquire(ClipboardMonitorConsumer::floatingCapture);
        // The preset comes with each request, so the container is never read.
        ProviderContainer container;
        const auto popup = std::make_shared<CapturePopupRecorder>();
        auto home = std::make_shared<TableHomeFlow>();
        home->media.insert(copied, captureMedia(copied, {QStringLiteral("720p")}));
        if (!startFailure.isEmpty())
            home->startFailure = startFailure;
        // Uses the real popup side, which holds the monitor and so can release the address after a
        // failure. The empty weak pointer means that there is no downloads notifier.
        CaptureDownloadCoordinator coordinator(
            std::make_shared<MainWindowCapturePopupSide>(CurrentValue(container, activePresetProvider), popup,
                                                         std::weak_ptr<DownloadsNotifier>(), monitor),
            home);

        clipboard->copy(copied);
        QCOMPARE(urls.size(), 1);
        CaptureDownloadRequest request = directRequest(copied);
        request = request.withPresetSnapshot(capturePresetSnapshotOf(defaultPreset()));
        // True in both rows, because a start that failed and was reported is handled too.
        QVERIFY(waitTask(coordinator.tryStartDirectDownload(request, {})));
        QCOMPARE(popup->results.size(), size_t(1));
        // The same address again: after a failed start the count goes from 1 to 2, after a
        // successful one it stays at 1.
        clipboard->copy(copied);
        QCOMPARE(urls.size(), reports);
    }

    // The preset's vault never takes a popup download; the started download
    // is followed until it ends and the popup hears where the file is.
    void aStartedDownloadIsFollowedToItsFile()
    {
        DirectStartFixture f;
        // The marker stands where a folder path would be, and the selection must not pass it on as
        // the place to save to.
        f.side->preset.currentConfig.saveLocation = QString(VaultDownloadDestination::kMarker);
        f.home->media.insert(clipUrl, captureMedia(clipUrl, {QStringLiteral("720p")}));
        QVERIFY(f.run(clipUrl));
        QCOMPARE(f.home->starts.size(), size_t(1));
        QVERIFY(!f.home->starts.front().saveLocation);
        // Only the location is dropped; the rest of the preset's config still goes with the start.
        QVERIFY(f.home->starts.front().config);
        const DownloadEntity running = f.home->row;
        DownloadEntity done = f.home->row;
        done.status = DownloadStatus::completed;
        // The row appears as downloading. The popup already heard about the start, so the count
        // must stay at 1 and the start must not be reported twice.
        f.coordinator->handleDownloadsStateChange({}, {running});
        QCOMPARE(f.side->popup->results.size(), size_t(1));
        // The step from downloading to completed is read from the difference between the two
        // lists, so the earlier state has to be passed along with the new one.
        f.coordinator->handleDownloadsStateChange({running}, {done});
        QCOMPARE(capturePopupLines(f.side->popup->results),
                 (QStringList{QStringLiteral("started Clip.mp4"), QStringLiteral("completed Clip.mp4")}));
        // The path is the row's folder joined with its file name.
        QCOMPARE(f.side->popup->results.back().savedPath, QStringLiteral("/media/saved/Clip.mp4"));
        QCOMPARE(f.side->popup->results.back().operationId, std::optional<QString>(QStringLiteral("op")));
    }

    // A cached extraction is used without the extractor; a fresh one is
    // kept for the home flow to reuse.
    void anExtractionIsRunOnce()
    {
        DirectStartFixture f;
        f.home->media.insert(clipUrl, captureMedia(clipUrl, {QStringLiteral("720p")}));
        QVERIFY(f.run(clipUrl));
        QCOMPARE(f.home->extracted, QStringList{clipUrl});
        QVERIFY(f.home->cache.contains(clipUrl));
        // The second request finds the page in the cache: the extractor's list keeps its single
        // entry while the starts go up to 2.
        QVERIFY(f.run(clipUrl));
        QCOMPARE(f.home->extracted, QStringList{clipUrl});
        QCOMPARE(f.home->starts.size(), size_t(2));
    }

    // The format taken without asking, from the preset or the site's saved
    // choice; "none" when the user must choose.
    void theFormatIsTakenOnlyWhenItIsSettled_data()
    {
        QTest::addColumn<int>("maxResolution");
        QTest::addColumn<bool>("blockFallback");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("savedChoice");
        QTest::addColumn<QString>("taken");
        QTest::newRow("the preset's height") << 720 << false << QString() << false << QStringLiteral("720p preset");
        // The page has no 480p and the preset forbids another height, so the user is asked. The
        // saved choice is there to show that it does not override the block.
        QTest::newRow("a missing height blocks") << 480 << true << QString() << true << QStringLiteral("none");
        // A preset meant for vimeo does not apply to a YouTube page, so its 720 is ignored and the
        // saved 1080p is taken.
        QTest::newRow("another site's preset gives way to the saved choice")
            << 720 << false << QStringLiteral("vimeo") << true << QStringLiteral("1080p saved");
        QTest::newRow("no saved choice asks") << 720 << false << QStringLiteral("vimeo") << false << QStringLiteral("none");
    }
    void theFormatIsTakenOnlyWhenItIsSettled()
    {
        QFETCH(int, maxResolution);
        QFETCH(bool, blockFallback);
        QFETCH(QString, scope);
        QFETCH(bool, savedChoice);
        QFETCH(QString, taken);
        DirectStartFixture f;
        FormatPresetExtended preset = f.side->preset.currentConfig;
        preset.maxResolution = maxResolution;
        preset.fallbackBehavior = blockFallback ? FormatPresetFallback::block : FormatPresetFallback::nearest;
        // Set only for a named site; an empty text stored here would not be the same as having no
        // scope.
        if (!scope.isEmpty())
            preset.platformScope = scope;
        if (savedChoice) {
            PlatformQualityPreference choice;
            choice.qualityText = QStringLiteral("1080p");
            choice.mediaType = MediaType::video;
            choice.maxResolution = 1080;
            f.home->saved = choice;
        }
        const VideoInfo info = captureMedia(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"),
                                            {QStringLiteral("1080p"), QStringLiteral("720p")});
        // Asks for the selection directly, with a snapshot made from the changed preset, so
        // nothing is extracted or started and the side's own preset stays as it was.
        const std::optional<CaptureSelection> selection =
            f.coordinator->selectDownload(info, CapturePresetSnapshot{std::make_shared<const FormatPresetExtended>(preset), false});
        // Names the quality and where it came from. A config with a format fallback marks a choice
        // made by the preset; without one it came from the saved choice.
        QString described = QStringLiteral("none");
        if (selection)
            described = selection->quality.qualityText
                + (selection->config && selection->config->formatFallback ? QStringLiteral(" preset") : QStringLiteral(" saved"));
        QCOMPARE(described, taken);
    }

    // The audio track a preset's language policy settles on; "blocked" when
    // the home flow must decide.
    void theAudioLanguageFollowsThePolicy_data()
    {
        QTest::addColumn<bool>("preferred");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<QString>("chosen");
        // The enum travels through the table as an int, so its type need not be registered with
        // Qt, and the test casts it back.
        const int original = int(AudioTrackFallback::original);
        const int any = int(AudioTrackFallback::any);
        const int block = int(AudioTrackFallback::block);
        // With the fallback set to block, getting a track at all proves that "pt" matched "pt-BR"
        // and that no fallback stepped in.
        QTest::newRow("a regional track matches its language") << true << QStringLiteral("pt") << block << QStringLiteral("pt-BR");
        QTest::newRow("case and blanks do not matter") << true << QStringLiteral(" EN ") << block << QStringLiteral("en");
        // There is no German track, so the one marked as original is named outright: "ja".
        QTest::newRow("missing, the original") << true << QStringLiteral("de") << original << QStringLiteral("ja");
        // Any track will do, so the language is left unset instead of being filled with one of
        // those on offer.
        QTest::newRow("missing, any track") << true << QStringLiteral("de") << any << QStringLiteral("-");
        QTest::newRow("missing, blocked") << true << QStringLiteral("de") << block << QStringLiteral("blocked");
        // A preference without a language cannot match any track, so the fallback decides, just as
        // for a missing one.
        QTest::newRow("no wanted language") << true << QString() << block << QStringLiteral("blocked");
        // When the source decides, the wanted language is ignored although "pt" would match, and
        // the block has nothing to act on.
        QTest::newRow("the source's own") << false << QStringLiteral("pt") << block << QStringLiteral("-");
    }
    void theAudioLanguageFollowsThePolicy()
    {
        QFETCH(bool, preferred);
        QFETCH(QString, language);
        QFETCH(int, fallback);
        QFETCH(QString, chosen);
        VideoInfo info = captureMedia(clipUrl, {QStringLiteral("720p")});
        info.availableAudioTracks = {AudioTrack{QStringLiteral("en"), false, {}},
                                     AudioTrack{QStringLiteral("pt-BR"), false, {}},
                                     AudioTrack{QStringLiteral("ja"), true, {}}};
        DownloadConfig config;
        config.audioLanguagePolicy =
            preferred ? LanguagePreferencePolicy::preferredIfAvailable : LanguagePreferencePolicy::sourceDefault;
        config.preferredAudioLanguage = language;
        // A leftover value that every path must replace or clear. If one did not, the comparison
        // would show "stale" instead of the expected text.
        config.audioLanguage = QStringLiteral("stale");
        config.audioTrackFallback = AudioTrackFallback(fallback);
        const std::optional<CaptureSelection> resolved =
            resolveCaptureAudioPolicy(info, CaptureSelection{info.availableQualities.first(), config, std::nullopt});
        QCOMPARE(resolved ? resolved->config->audioLanguage.value_or(QStringLiteral("-")) : QStringLiteral("blocked"),
                 chosen);
    }

    // From the popup's request to the file: real yt-dlp extracts a clip that
    // ffmpeg made and a loopback server serves, the home flow's start writes
    // the row into a database file, and the popup hears started, then
    // completed with the file's path; an address that fails is reported.
    void aPopupDownloadReachesItsFileWithoutTheHomeScreen()
    {
        // Declared before the home road, whose callbacks refer to it, so that it is destroyed
        // after them.
        QHash<QString, VideoInfo> remembered;
        HomeRoad road([&remembered](FakeIntakePorts& services) {
            services.cachedExtraction = [&remembered](QString url) {
                return remembered.contains(url) ? std::optional(remembered.value(url)) : std::nullopt;
            };
            services.rememberExtraction = [&remembered](QString url, VideoInfo info) { remembered.insert(url, info); };
        });
        // Switched off to show that a popup request starts by itself and does not depend on this
        // setting.
        road.settings.autoStartDownloads = false;
        auto side = std::make_shared<RecordingPopupSide>();
        const std::shared_ptr<CapturePopupRecorder> popup = side->popup;
        const QStringList& retried = side->retried;
        // The home flow as the container holds it, read at each use.
        ProviderContainer container({homeDownloadControllerProvider.overrideWithShared(road.controller)});
        CaptureDownloadCoordinator coordinator(
            side, std::make_shared<HomeDownloadCaptureFlow>(CurrentValue(container, homeDownloadControllerProvider)));
        // The list as the coordinator last saw it; the slot below needs it to report a change as a
        // before and an after.
        DownloadRecords seen = road.rows();
        QObject::connect(road.downloads.get(), &DownloadsNotifier::stateChanged, &coordinator, [&] {
            // The exchange stores the new rows and returns the old ones in one step, so each call
            // begins with the list on which the previous one ended.
            const DownloadRecords previous = std::exchange(seen, road.rows());
            coordinator.handleDownloadsStateChange(previous, seen);
        });

        const QString url = m_server.baseUrl() + QStringLiteral("/clip.mp4");
        // The wait ends once the request is dealt with, not when the file is there. The completed
        // result arrives later through the event loop.
        QVERIFY(waitTask(coordinator.tryStartDirectDownload(directRequest(url, QStringLiteral("op-1")), {})));
        QVERIFY2(remembered.contains(url), qPrintable(capturePopupLines(popup->results).join(u'\n')));
        // Keeps the event loop running for up to 180000 ms, three minutes, because a real download
        // and its list changes have to go through in that time.
        QTRY_VERIFY_WITH_TIMEOUT(popup->results.size() == 2, 180000);
        QCOMPARE(popup->results.front().kind, PopupActionResult::Kind::started);
        const PopupActionResult done = popup->results.back();
        QVERIFY2(done.kind == PopupActionResult::Kind::completed, qPrintable(done.message));
        QCOMPARE(done.operationId, std::optional<QString>(QStringLiteral("op-1")));
        // Both the operation id and the address must come back unchanged, since they tie the
        // result to the request that the popup made.
        QCOMPARE(done.sourceUrl, std::optional<QString>(url));
        QVERIFY2(QFileInfo(done.savedPath).isFile(), qPrintable(done.savedPath));
        QCOMPARE(QFileInfo(done.savedPath).absolutePath(), QDir(road.downloadFolder).absolutePath());
        // Started although automatic starts are off, and the home screen was never asked.
        QCOMPARE(road.prompter->sheetsOpened, 0);
        QVERIFY(retried.isEmpty());

        // The server answers 404 here. The request still counts as handled, adds one failed result
        // as the third entry and puts only this address on the retry list.
        const QString missing = m_server.baseUrl() + QStringLiteral("/missing.mp4");
        QVERIFY(waitTask(coordinator.tryStartDirectDownload(directRequest(missing, QStringLiteral("op-2")), {})));
        QTRY_COMPARE(popup->results.size(), size_t(3));
        QCOMPARE(popup->results.back().kind, PopupActionResult::Kind::failed);
        QCOMPARE(popup->results.back().operationId, std::optional<QString>(QStringLiteral("op-2")));
        QCOMPARE(retried, QStringList{missing});
    }

    // The same on real parts: a TikTok post (its media served here) that
    // the home flow starts reaches its completed row with the file.
    void aTikTokRequestTheHomeFlowTookReachesItsFile()
    {
        auto side = std::make_shared<RecordingPopupSide>();
        const std::shared_ptr<CapturePopupRecorder> popup = side->popup;
        // Still empty at this point and captured by reference below. The home flow needs the
        // reports, the reports need the coordinator, and the coordinator needs the home flow, so
        // one of the three has to be filled in later.
        std::shared_ptr<CaptureDownloadCoordinator> coordinator;
        // The coordinator is made after the home flow, and read at the first report.
        ProviderContainer reportsTo(std::vector<ProviderOverride>{
            captureDownloadCoordinatorProvider.overrideWith([&coordinator](ProviderRef&) { return coordinator; })});
        const auto reports = std::make_shared<CoordinatorCapturePopupReports>(
            CurrentValue(reportsTo, captureDownloadCoordinatorProvider));
        HomeRoad road([&reports](FakeIntakePorts& services) {
            // The capture copies the present extractor before the assignment replaces it, so the
            // wrapper calls the real one and not itself.
            services.extractVideoInfo = [real = services.extractVideoInfo](ExtractionRequest request)
                -> QCoro::Task<Result<VideoInfo>> {
                Result<VideoInfo> found = co_await real(std::move(request));
                // A failure goes through untouched; there is no VideoInfo to change in it.
                if (!found.isSuccess())
                    co_return found;
                VideoInfo info = found.dataOrThrow();
                // The clip comes from the local server, whose address does not belong to TikTok,
                // so the platform is set by hand to send the home flow down that path.
                info.urlPlatform = VideoPlatform::tiktok;
                co_return Result<VideoInfo>::success(std::move(info));
            };
            // Each callback holds its own share of the reports object, which therefore lives as
            // long as any callback that could use it.
            services.capturePopup.setActionResult = [reports](PopupActionResult result) {
                return reports->setActionResult(std::move(result));
            };
            services.capturePopup.registerPopupOriginatedDownloadId = [reports](QString operationId, qint64 id) {
                reports->registerPopupOriginatedDownloadId(std::move(operationId), id);
            };
            services.capturePopup.registerPopupStartFailure = [reports](QString operationId) {
                reports->registerPopupStartFailure(std::move(operationId));
            };
            services.capturePopup.allowDownloadRetry = [reports](QString url) {
                reports->allowDownloadRetry(std::move(url));
            };
        });
        road.settings.autoStartDownloads = false;
        ProviderContainer container({homeDownloadControllerProvider.overrideWithShared(road.controller)});
        // Has to be filled before the home flow sends its first report, because the provider
        // override hands out whatever this pointer holds when it is read.
        coordinator = std::make_shared<CaptureDownloadCoordinator>(
            side, std::make_shared<HomeDownloadCaptureFlow>(CurrentValue(container, homeDownloadControllerProvider)));
        DownloadRecords seen = road.rows();
        QObject::connect(road.downloads.get(), &DownloadsNotifier::stateChanged, coordinator.get(), [&] {
            const DownloadRecords previous = std::exchange(seen, road.rows());
            coordinator->handleDownloadsStateChange(previous, seen);
        });

        // What the home screen does with a request the coordinator handed back.
        const QString url = m_server.baseUrl() + QStringLiteral("/clip.mp4");
        road.controller->setUrlText(url);
        road.controller->setCaptureDirectDownload(url, QStringLiteral("op-t"));
        // The operation is opened before the start, so that the row id which the home flow
        // registers on the way finds an operation to join.
        coordinator->tracker().begin(QStringLiteral("op-t"), url);
        waitTask(road.controller->startDownloadFromHeader());
        // The home flow must have registered everything it started before the operation is sealed
        // below.
        QTRY_VERIFY_WITH_TIMEOUT(!road.controller->isBusy(), 60000);
        // Sealing says that no further rows will join, so the operation can end once the rows it
        // has are finished.
        coordinator->tracker().seal(QStringLiteral("op-t"));
        // Hands in all current rows once more after sealing, which covers a download that finished
        // while the operation was still open.
        coordinator->handleDownloadsStateChange({}, road.rows());

        QTRY_VERIFY2_WITH_TIMEOUT(popup->results.size() == 2, qPrintable(capturePopupLines(popup->results).join(u'\n')),
                                  120000);
        QCOMPARE(popup->results.front().kind, PopupActionResult::Kind::started);
        const PopupActionResult done = popup->results.back();
        QVERIFY2(done.kind == PopupActionResult::Kind::completed, qPrintable(done.message));
        QCOMPARE(done.operationId, std::optional<QString>(QStringLiteral("op-t")));
        QVERIFY2(QFileInfo(done.savedPath).isFile(), qPrintable(done.savedPath));
        // An operation that has ended is dropped from the tracker, so nothing may be left over
        // after the completed result.
        QVERIFY(coordinator->tracker().isEmpty());
    }

    // A request the coordinator hands to the home flow (a TikTok post, see
    // "a TikTok page asks") ends as the home flow reports it: its started
    // result reaches the popup, its row joins the operation and the popup
    // hears completed once the row is; a start that failed ends it as failed.
    void aRequestTheHomeFlowTookEndsWithItsRow()
    {
        auto side = std::make_shared<RecordingPopupSide>();
        auto home = std::make_shared<TableHomeFlow>();
        const auto coordinator = std::make_shared<CaptureDownloadCoordinator>(side, home);
        ProviderContainer container(
            std::vector<ProviderOverride>{captureDownloadCoordinatorProvider.overrideWithShared(coordinator)});
        // Finds the coordinator through the container, just as the home flow's reports do, but
        // here the test makes each report itself and in a fixed order.
        CoordinatorCapturePopupReports reports(CurrentValue(container, captureDownloadCoordinatorProvider));
        const QString post = QStringLiteral("https://www.tiktok.com/@someone/video/7300000000000000001");

        coordinator->tracker().begin(QStringLiteral("op-t"), post);
        // The started result carries the title "Clip", since no file name is known yet; the
        // completed one takes "Clip.mp4" from the row.
        waitTask(reports.setActionResult(
            PopupActionResult::startedWith(QStringLiteral("Clip"), std::nullopt, QStringLiteral("op-t"), post)));
        // 7 is the id of the row in TableHomeFlow, so the coordinator can look the download up
        // when it ends.
        reports.registerPopupOriginatedDownloadId(QStringLiteral("op-t"), 7);
        // Sealed while the row is still running: the operation stays open until the change to
        // completed further down.
        coordinator->tracker().seal(QStringLiteral("op-t"));
        DownloadEntity row = home->row;
        row.url = post;
        const DownloadRecords downloading{row};
        coordinator->handleDownloadsStateChange({}, downloading);
        row.status = DownloadStatus::completed;
        coordinator->handleDownloadsStateChange(downloading, DownloadRecords{row});
        QTRY_COMPARE(capturePopupLines(side->popup->results),
                     QStringList({QStringLiteral("started Clip"), QStringLiteral("completed Clip.mp4")}));
        QCOMPARE(side->popup->results.back().operationId, std::optional<QString>(QStringLiteral("op-t")));
        QVERIFY(coordinator->tracker().isEmpty());

        // A second operation that never gets a row. The failure is registered in place of an id,
        // before the seal, as the only thing the operation has to report.
        coordinator->tracker().begin(QStringLiteral("op-f"), post);
        reports.registerPopupStartFailure(QStringLiteral("op-f"));
        coordinator->tracker().seal(QStringLiteral("op-f"));
        // There are no rows to compare, so both lists are empty; the sealed operation still has to
        // end as failed and give the popup its third result.
        coordinator->handleDownloadsStateChange({}, {});
        QTRY_COMPARE(side->popup->results.size(), size_t(3));
        QCOMPARE(side->popup->results.back().kind, PopupActionResult::Kind::failed);
        QVERIFY(coordinator->tracker().isEmpty());
        // A retry asked for by the home flow passes through the coordinator and ends at the popup
        // side with the address unchanged.
        reports.allowDownloadRetry(post);
        QCOMPARE(side->retried.last(), post);
    }
};

KORVEL_TEST_CLASS(TstCaptureDirectStart);
#include "tst_capture_direct_start.moc"
