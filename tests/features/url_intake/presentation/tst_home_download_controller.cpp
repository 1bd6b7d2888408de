/*
 * Drives HomeDownloadController through header starts, background requests, batches, sign-in
 * recovery and metadata backfill, mostly on a FakeRoad that records what its ports were asked. A
 * test usually scripts media, preset or prompter answers first, then awaits a controller call with
 * waitTask, then reads the recorded starts, extractions, sheets, toasts and rows. Work that goes
 * on after the awaited call is waited for with the QTRY macros, and pauses are passed by advancing
 * a virtual clock. A table of removable parts and a recording vault serve the construction test
 * and the vault test.
 */
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/settings/domain/builtin_presets.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/download_submission/domain/preset_download_config.h"
#include "home_road_fixture.h"
#include "support/app_log_capture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <QThreadPool>
#include <stdexcept>
#include <tuple>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// What a controller is built of; without `road` it is built without a road.
struct Parts {
    // These ports go into the DownloadRoad, while home goes to the controller itself. A remover
    // resets a pointer in one of the two groups, which decides whose constructor gets the
    // incomplete set.
    DownloadRoadPorts roadPorts;
    IntakePorts home;
    std::shared_ptr<IntakePrompter> prompter;
    // Read only when the controller is built: the road is made from roadPorts after the remover
    // has changed them, or nullptr is passed if this is false.
    bool road = true;
    // Filled by default because the test's aggregate initialisation names only the first three
    // members. Left null, it would be a second absent part in every row.
    std::shared_ptr<ExecutionAcceptor> executions = std::make_shared<NoExecutions>();
};

// Each required part by the name its absence is reported with, and how to leave it out.
QMap<QString, std::function<void(Parts&)>> requiredParts() {
    // The key must occur in the text of the thrown std::invalid_argument, since the test searches
    // what() for it. Each remover takes away one part of an otherwise complete set, so a refusal
    // can be traced to that part. QMap sorts its keys, so the rows run in alphabetical order and
    // not in the order written here.
    return {
        {u"DownloadRoad"_s, [](Parts& p) { p.road = false; }},
        {u"ExecutionAcceptor"_s, [](Parts& p) { p.executions.reset(); }},
        {u"IntakePrompter"_s, [](Parts& p) { p.prompter.reset(); }},
        {u"DownloadStarter"_s, [](Parts& p) { p.roadPorts.starter.reset(); }},
        {u"CookieLeases"_s, [](Parts& p) { p.roadPorts.cookies.reset(); }},
        {u"StartNotices"_s, [](Parts& p) { p.roadPorts.notices.reset(); }},
        {u"ExtractionService"_s, [](Parts& p) { p.roadPorts.extraction.reset(); }},
        {u"ExtractionHistory"_s, [](Parts& p) { p.roadPorts.history.reset(); }},
        {u"DownloadRowCommands"_s, [](Parts& p) { p.roadPorts.rows.reset(); }},
        {u"IntakeSettings"_s, [](Parts& p) { p.roadPorts.settings.reset(); }},
        {u"MediaPreviews"_s, [](Parts& p) { p.roadPorts.previews.reset(); }},
        {u"IntakeReports"_s, [](Parts& p) { p.roadPorts.reports.reset(); }},
        {u"IntakeTexts"_s, [](Parts& p) { p.roadPorts.texts.reset(); }},
        {u"DownloadEnvironment"_s, [](Parts& p) { p.roadPorts.environment.reset(); }},
        {u"TikTokCatalogs"_s, [](Parts& p) { p.roadPorts.catalogs.reset(); }},
        {u"DownloadQueue"_s, [](Parts& p) { p.roadPorts.queue.reset(); }},
        {u"CircuitBreakerService"_s, [](Parts& p) { p.roadPorts.breaker.reset(); }},
        {u"TimerSource"_s, [](Parts& p) { p.roadPorts.timers.reset(); }},
        {u"VaultDownloadOutputs"_s, [](Parts& p) { p.roadPorts.vault.reset(); }},
        {u"PageFormatChoices"_s, [](Parts& p) { p.roadPorts.formats.reset(); }},
        {u"DownloadsNotifier"_s, [](Parts& p) { p.home.downloads.reset(); }},
        {u"ExtractionNotifier"_s, [](Parts& p) { p.home.extraction.reset(); }},
        {u"UrlFieldErrorNotifier"_s, [](Parts& p) { p.home.urlFieldError.reset(); }},
        {u"SourceProbes"_s, [](Parts& p) { p.home.sourceProbes.reset(); }},
        {u"CapturePopupReports"_s, [](Parts& p) { p.home.capturePopup.reset(); }},
        {u"PlaylistSheetOpenCount"_s, [](Parts& p) { p.home.playlistSheets.reset(); }},
        {u"PlaylistContextHolder"_s, [](Parts& p) { p.home.playlistContexts.reset(); }},
    };
}

// A vault that hands out the inbox folders of a test and records what came back.
class RecordingVault final : public VaultDownloadOutputs {
public:
    // Set by the test once the road exists, since the folder lies under the road's download
    // directory. reserve() reads it on each call, so a later change applies to the next
    // reservation.
    QString inbox;
    // When false, reserve() answers stayedLocked() after it has recorded the request, so an
    // attempt at a locked vault still counts in asked.
    bool unlocks = true;
    QList<int> asked;
    QList<VaultOutputFolder> released;
    QCoro::Task<VaultOutputReservation> reserve(int count, QString leaseId) override {
        Q_UNUSED(leaseId);
        asked.append(count);
        if (!unlocks)
            co_return VaultOutputReservation::stayedLocked();
        QList<VaultOutputFolder> folders;
        for (int i = 0; i < count; ++i) {
            // The id is made of the attempt number and the index within the attempt. asked already
            // holds this call, so attempts count from 1: a second call for one folder yields r2_0
            // even if the first was left locked, and its path is the inbox followed by /r2_0.
            const QString id = u"r"_s + QString::number(asked.size()) + u"_"_s + QString::number(i);
            folders.append({id, inbox + u"/"_s + id});
        }
        co_return VaultOutputReservation::granted(std::move(folders));
    }
    // Joins the returned folders into one flat list, so released.size() counts folders and not
    // calls.
    QCoro::Task<> releaseUnused(QList<VaultOutputFolder> unused) override {
        released.append(unused);
        co_return;
    }
};

} // namespace

// Slots that need a controller build their own FakeRoad, so recorded starts, toasts and rows begin
// empty for each test and each table row.
class HomeDownloadControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first run is held open by a one-second virtual delay. The second call meanwhile ends
    // without invoking its task, which leaves runs at 1, and writes the drop to the log. The final
    // 2 in changes matches the first run turning busy and then idle, with nothing left over for
    // the dropped call.
    void admitsOneHeaderStartAtATime() {
        AppLogCapture log;
        HeroDownloadAdmission admission;
        auto clock = std::make_shared<ManualClock>();
        ManualTimerSource timers(clock);
        int runs = 0;
        int changes = 0;
        // A lambda coroutine reads its captures through the closure object, which therefore has to
        // outlive the suspension at the delay.
        auto slow = [&]() -> QCoro::Task<> {
            ++runs;
            auto waiting = timers.delay(std::chrono::seconds(1));
            co_await std::move(waiting);
        };
        // QCoro tasks start running when they are called, so the run has reached its delay by the
        // next line without a turn of the event loop.
        auto first = admission.run(slow, [&] { ++changes; });
        QVERIFY(admission.isBusy());
        waitTask(admission.run(slow, [&] { ++changes; }));
        QCOMPARE(runs, 1);
        QVERIFY(log.text().contains(u"[Intake] Header start dropped: the previous one still runs"_s));
        timers.advance(std::chrono::seconds(1));
        QTRY_VERIFY(!admission.isBusy());
        QCOMPARE(changes, 2);
    }

    // The flows and their road cannot be built with a required part unbound,
    // and say which part it was.
    void refusesToBeBuiltWithoutARequiredPart_data() {
        QTest::addColumn<QString>("missing");
        for (const QString& part : requiredParts().keys())
            QTest::newRow(qPrintable(part)) << part;
    }

    void refusesToBeBuiltWithoutARequiredPart() {
        QFETCH(QString, missing);
        FakeRoad made;
        // Begins with the complete ports of a working road, so that the one removal below is all
        // that is lacking.
        Parts parts{made.controller->road().ports(), {}, made.prompter};
        FakeIntakePorts fakes;
        // The notifier needs an extractor to be built with; it would succeed with an empty
        // VideoInfo, but this test requests no extraction.
        fakes.extraction = std::make_shared<ExtractionNotifier>(
            [](ExtractionRequest) -> QCoro::Task<Result<VideoInfo>> { co_return Result<VideoInfo>::success({}); },
            nullptr, made.fixture.timers, made.fixture.clock);
        fakes.downloads = made.downloads;
        parts.home = fakes.homePorts();
        requiredParts().value(missing)(parts);
        // The DownloadRoad is made inside the try as well: it is an argument of the controller's
        // constructor, so a refusal by the road itself comes before the controller's constructor
        // runs and has to reach the same handler.
        try {
            HomeDownloadController controller(parts.road ? std::make_shared<DownloadRoad>(parts.roadPorts) : nullptr,
                                              parts.executions, parts.prompter, parts.home);
            QFAIL("built with a required part unbound");
        } catch (const std::invalid_argument& error) {
            // Finding the row's name in the message ties the refusal to the part that was removed,
            // not merely to some refusal.
            QVERIFY2(QString::fromUtf8(error.what()).contains(missing), error.what());
        }
    }

    // With the preset saving into the vault, a start asks the vault first and
    // saves into the reserved inbox folder, bound to its reservation; a vault
    // left locked starts nothing and says so; a refused start gives its
    // reservation back.
    void aVaultPresetStartsIntoItsInboxFolder() {
        // Three starts of the same address share this vault: the first finds it locked, the second
        // is granted a folder and starts, the third is granted a folder and then refused by the
        // starter. The counts below therefore build on one another, and changing the order changes
        // the expected ids.
        const auto vault = std::make_shared<RecordingVault>();
        FakeRoad road([&vault](FakeIntakePorts& ports) { ports.vault = vault; });
        vault->inbox = road.downloadDir.filePath(u"Vault/inbox"_s);
        road.preset.currentConfig.saveToVault = true;
        const QString url = u"https://www.youtube.com/watch?v=vault1"_s;
        road.media.insert(url, media(url, {quality(u"720p"_s)}));

        vault->unlocks = false;
        road.startFromHeader(url);
        QCOMPARE(vault->asked, QList<int>{1});
        QVERIFY(road.starts.isEmpty());
        QVERIFY(std::any_of(road.notices->toasts.cbegin(), road.notices->toasts.cend(),
                            [](const auto& shown) { return shown.key == u"vault.downloadNeedsUnlock"_s; }));
        // The unlock message is expected among the road's notices, while the prompter's own toasts
        // stay empty: the two are recorded separately.
        QVERIFY(road.prompter->toasts.isEmpty());

        vault->unlocks = true;
        road.startFromHeader(url);
        QTRY_COMPARE(road.starts.size(), 1);
        QCOMPARE(road.starts.first().vaultReservationId, std::optional<QString>(u"r2_0"_s));
        QCOMPARE(road.starts.first().savePath, vault->inbox + u"/r2_0"_s);
        // A download that started keeps its reservation, so nothing has come back yet. The single
        // release checked at the end can then belong only to the refused start.
        QVERIFY(vault->released.isEmpty());

        // From here on the starter answers with a failure. The vault is asked before the starter,
        // so r3_0 is already reserved at that point and has to be handed back.
        road.starter->answer = [](StartDownloadRequest) -> QCoro::Task<Result<DownloadEntity>> {
            co_return Result<DownloadEntity>::failure(AppException::permission(u"vault_staging_unavailable"_s));
        };
        road.startFromHeader(url);
        QTRY_COMPARE(vault->released.size(), 1);
        QCOMPARE(vault->released.first().reservationId, u"r3_0"_s);
    }

    // A flow its provider disposed (the screen may still show it) starts
    // nothing, and the log says the start was dropped.
    void disposedFlowDropsStartsAndSaysSo() {
        AppLogCapture log;
        FakeRoad road;
        // The road still holds the controller after dispose(), so both entry points can be called
        // as before. Their tasks must finish, since waitTask waits for them, yet request no
        // extraction.
        road.controller->dispose();
        road.controller->setUrlText(u"https://vimeo.com/1"_s);
        waitTask(road.controller->startDownloadFromHeader());
        // The background request carries its address in the options and not in the field, and its
        // log line is told from the other by the word Background.
        StartDownloadOptions background;
        background.backgroundRequestUrl = u"https://vimeo.com/2"_s;
        waitTask(road.controller->startDownload(background));
        QVERIFY(road.extractions.isEmpty());
        const QString logged = log.text();
        QVERIFY2(logged.contains(u"[Intake] Header start dropped: the home download flow was disposed"_s),
                 qPrintable(logged));
        QVERIFY2(logged.contains(u"[Intake] Background start dropped: the home download flow was disposed"_s),
                 qPrintable(logged));
    }

    // With nothing scripted on the clipboard the start asks for attention once. With two links
    // there, the text goes to the batch import unchanged, the word "see" included, and is not cut
    // down to its first link.
    void emptyFieldPastesOrAsksForAttention() {
        FakeRoad road;
        waitTask(road.controller->startDownloadFromHeader());
        QCOMPARE(road.prompter->attention, 1);

        road.prompter->clipboard = u"see https://example.com/a https://example.com/b"_s;
        waitTask(road.controller->startDownloadFromHeader());
        QCOMPARE(road.prompter->batchImports, QStringList{u"see https://example.com/a https://example.com/b"_s});
    }

    void dispatchesByInput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("fieldError");
        // An empty search or fieldError cell means that this outcome must not occur, so each row
        // also checks that the other way was not taken.
        QTest::newRow("words") << "cats and dogs" << "cats and dogs" << "";
        // An address with a refused scheme must not fall through to the search as if it were
        // words; it ends with an error at the field.
        QTest::newRow("javascript") << "javascript:alert(document.cookie)" << "" << "home.unsupportedLinkScheme";
        QTest::newRow("file") << "file:///etc/passwd" << "" << "home.unsupportedLinkScheme";
    }
    void dispatchesByInput() {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, fieldError);
        FakeRoad road;
        road.controller->setUrlText(text);
        waitTask(road.controller->startDownloadFromHeader());
        // The empty cell becomes an empty list, because a list holding one empty string would mean
        // that a search without words had been made.
        QCOMPARE(road.prompter->searches, search.isEmpty() ? QStringList{} : QStringList{search});
        QCOMPARE(road.controller->urlFieldError(), fieldError);
        QVERIFY(road.extractions.isEmpty());
        QVERIFY(road.starts.isEmpty());
    }

    // A huge paste of mixed bytes ends without a start and without holding the loop long.
    void refusesHostilePastes() {
        FakeRoad road;
        QString paste;
        paste.reserve(5'000'000);
        // The loop is bounded by length in UTF-16 units, not by a number of links. The counter
        // makes every link distinct, so dropping duplicates would not shrink the paste. The last
        // line may carry the text a little past the limit, and QString then grows beyond what was
        // reserved.
        for (int i = 0; paste.size() < 5'000'000; ++i) {
            // The control character U+0001 follows the link directly and the noncharacter U+FFFE
            // stands apart between spaces, so finding links has to cope with both right beside an
            // address and in the text around it.
            paste += QStringLiteral("https://example.com/v/%1\u0001 \uFFFE junk\n").arg(i);
        }
        road.controller->setUrlText(paste);
        waitTask(road.controller->startDownloadFromHeader());
        // The whole paste is handed over as one import, not as one import for each link.
        QCOMPARE(road.prompter->batchImports.size(), 1);
        QVERIFY(road.starts.isEmpty());
    }

    // Both links offer the same single 720p quality, so the preset mode alone makes the
    // difference: the automatic mode starts the download without the sheet, the manual one opens
    // the sheet.
    void decidesFromTheRules() {
        FakeRoad road;
        const QString one = u"https://example.com/one.mp4"_s;
        road.media.insert(one, media(one, {quality(u"720p"_s)}));
        road.controller->setUrlText(one);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 1);
        QCOMPARE(road.prompter->sheetsOpened, 0);
        QVERIFY(road.notices->toastKeys().contains(u"home.downloadStarted"_s));
        QVERIFY(road.prompter->toasts.isEmpty());
        // The flow has to be idle before the next header start, because a start made while the
        // previous one still runs is dropped.
        QTRY_VERIFY(!road.controller->isBusy());

        // Manual mode asks even for a single quality.
        road.preset.useManualMode = true;
        const QString two = u"https://example.com/two.mp4"_s;
        road.media.insert(two, media(two, {quality(u"720p"_s)}));
        road.controller->setUrlText(two);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.prompter->sheetsOpened, 1);
        // Still the start of the first link; the second got no further than the sheet.
        QCOMPARE(road.starts.size(), 1);
        QTRY_VERIFY(!road.controller->isBusy());
    }

    // A platform catalog's entry in the browser chose a format of its page:
    // the page's extraction starts with it, without the sheet that manual
    // mode asks with, once; a video without sound takes the best audio
    // beside it, and a format the extraction does not offer leaves the
    // decision to the rules.
    void aFormatChosenOnThePageStartsAtOnce_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("locator");
        QTest::newRow("with sound") << u"sd"_s << u"ytdlp:raw:sd"_s;
        // The flagged quality's own locator is ytdlp:raw:v1080. The expected one joins it with the
        // best audio by the plus sign, and the part after the slash is yt-dlp's fallback, the
        // video alone if the pair cannot be had.
        QTest::newRow("video only") << u"v1080"_s << u"ytdlp:raw:v1080+bestaudio/v1080"_s;
        // The empty locator marks the row that expects no start; the body branches on it.
        QTest::newRow("not offered") << u"gone"_s << QString();
    }
    void aFormatChosenOnThePageStartsAtOnce() {
        QFETCH(QString, chosen);
        QFETCH(QString, locator);
        FakeRoad road;
        road.preset.useManualMode = true;
        const QString page = u"https://www.facebook.com/reel/1234567890"_s;
        Quality videoOnly = quality(u"1080p Video Only (H.264)"_s, u"ytdlp:raw:v1080"_s);
        videoOnly.isVideoOnly = true;
        road.media.insert(page, media(page, {quality(u"HD - 720p"_s, u"ytdlp:raw:hd"_s),
                                             quality(u"SD - 360p"_s, u"ytdlp:raw:sd"_s), videoOnly}));
        // Both entries are filed under the page address, the same text that goes into the field,
        // and have to be there before the start looks for them.
        road.referers->stamp(page, page, u"A reel"_s);
        road.referers->chooseFormat(page, chosen);
        road.controller->setUrlText(page);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_VERIFY(!road.controller->isBusy());
        if (locator.isEmpty()) {
            QTRY_COMPARE(road.prompter->sheetsOpened, 1);
            QVERIFY(road.starts.isEmpty());
            return;
        }
        QTRY_COMPARE(road.starts.size(), 1);
        QCOMPARE(road.starts.first().quality.encryptedUrl, locator);
        QCOMPARE(road.prompter->sheetsOpened, 0);

        // The same page pasted later asks as any page does.
        road.controller->setUrlText(page);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.prompter->sheetsOpened, 1);
        QCOMPARE(road.starts.size(), 1);
        QTRY_VERIFY(!road.controller->isBusy());
    }

    // A request that may not ask ends without a sheet when nothing automatic applies.
    void backgroundRequestNeverAsks() {
        FakeRoad road;
        const QString url = u"https://example.com/gallery"_s;
        VideoInfo mixed = media(url, {quality(u"image"_s, u"gallerydl:0"_s), quality(u"720p"_s)});
        // Makes the first quality an image, so the result mixes an image with a video. Nothing
        // automatic applies to that mix, and the sheet, which this request suppresses, would be
        // the only way on.
        mixed.availableQualities[0].mediaType = MediaType::image;
        road.media.insert(url, mixed);
        // The field gets unrelated text first, so the check at the end shows that a background
        // request neither takes its address from there nor clears it.
        road.controller->setUrlText(u"untouched"_s);
        StartDownloadOptions options;
        options.backgroundRequestUrl = url;
        options.suppressInteractiveFallback = true;
        waitTask(road.controller->startDownload(options));
        QTRY_VERIFY(!road.controller->isBusy());
        QCOMPARE(road.prompter->sheetsOpened, 0);
        QVERIFY(road.starts.isEmpty());
        QCOMPARE(road.controller->urlText(), u"untouched"_s);
        QVERIFY(!road.notices->toastKeys().contains(u"home.downloadStarted"_s));
        QVERIFY(road.prompter->toasts.isEmpty());
    }

    // No media is scripted for this address, so its extraction fails. The failure leaves two
    // marks: a failed row whose file name ends in .url, and a message at the field.
    void failedExtractionRecordsARow() {
        FakeRoad road;
        const QString url = u"https://www.youtube.com/watch?v=abcdefghijk"_s;
        road.controller->setUrlText(url);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.fixture.store->rows.size(), 1);
        const DownloadEntity row = road.fixture.store->rows.first();
        QVERIFY(row.status == DownloadStatus::failed);
        QVERIFY(row.filename.endsWith(u".url"_s));
        QVERIFY(!road.controller->urlFieldError().isEmpty());
        QTRY_VERIFY(!road.controller->isBusy());
    }

    // A batch item's failure row never ends the single request that holds
    // the extraction state.
    void otherFailureRowsLeaveTheRequestAlone() {
        FakeRoad road;
        const QString running = u"https://example.com/running.mp4"_s;
        // Takes the extraction state for the first address without starting a download, so the
        // failure recorded next meets an active request with a different address.
        QVERIFY(road.controller->extraction().tryBeginRequest(running, std::nullopt, std::nullopt));
        const auto row =
            waitTask(road.controller->recordDownloadExtractionFailure(u"https://example.com/other.mp4"_s, u"gone"_s));
        QVERIFY(row.has_value());
        QVERIFY(road.controller->extraction().isRequestActive(running));
    }

    // Failed rows are filled in from a fresh preview, once each and only
    // when they lack a title or thumbnail; a preview that fails is logged and
    // the next row still goes. Only what a row lacks is written.
    void failedRowsAreBackfilledOnce() {
        const QString bare = u"https://example.com/bare.mp4"_s;
        const QString broken = u"https://example.com/broken.mp4"_s;
        const QString known = u"https://example.com/known.mp4"_s;
        const QString done = u"https://example.com/done.mp4"_s;
        // The hooks below write to these lists by reference. Declared before the road, they are
        // destroyed after it, so a late callback still finds them.
        QStringList fetched;
        QStringList debugLines;
        QList<std::tuple<qint64, std::optional<QString>, std::optional<QString>>> written;
        FakeRoad road([&](FakeIntakePorts& services) {
            services.fetchPreview = [&](QString url) -> QCoro::Task<std::optional<VideoPreview>> {
                fetched << url;
                if (url == broken) {
                    // Thrown inside a coroutine, the exception surfaces where the preview is
                    // awaited, so the controller meets it in the middle of its pass over the rows.
                    throw std::runtime_error("preview refused");
                }
                VideoPreview preview;
                preview.rawUrl = url;
                preview.title = u"Fetched title"_s;
                preview.thumbnailUrl = u"https://img.example.com/t.jpg"_s;
                preview.hasFetchedMetadata = true;
                co_return preview;
            };
            // Keeps the id, title and thumbnail and ignores the fourth argument. A nullopt stands
            // for a field that is not to be written.
            services.enrichDownloadMetadata = [&](qint64 id, std::optional<QString> title,
                                                  std::optional<QString> thumbnail,
                                                  std::optional<QString>) -> QCoro::Task<void> {
                written.append({id, title, thumbnail});
                co_return;
            };
            services.log = [&debugLines](LogLevel level, const QString& line) {
                if (level == LogLevel::debug)
                    debugLines << line;
            };
        });
        const DownloadEntity bareRow = road.addRow(bare, u"example.com bare.mp4.url"_s, DownloadStatus::failed);
        road.addRow(broken, u"example.com broken.mp4.url"_s, DownloadStatus::failed);
        DownloadEntity knownRow = road.addRow(known, u"example.com known.mp4.url"_s, DownloadStatus::failed);
        knownRow.title = u"Known title"_s;
        // addRow returned the row by value, so changing knownRow leaves the store untouched and
        // the title has to be set there too. last() is the known row only until the completed one
        // is added, so this must come before the next line.
        road.fixture.store->rows.last().title = knownRow.title;
        road.addRow(done, u"done.mp4"_s, DownloadStatus::completed);
        // The title was changed in the store directly, so the rows are emitted once more. The list
        // is taken after all four have arrived, as an earlier one could lack rows.
        road.fixture.store->emitRows();
        QTRY_COMPARE(road.controller->road().currentRows().size(), 4);

        const DownloadRecords rows = road.controller->road().currentRows();
        waitTask(road.controller->backfillFailedDownloadMetadata(rows));
        // The second pass gets the very same list, in which the rows still look bare, so the
        // controller has to remember by itself which ones it has tried. The row whose preview
        // threw counts as tried too.
        waitTask(road.controller->backfillFailedDownloadMetadata(rows));

        // The completed row is left out for its status. The known row is fetched despite its
        // title, because it has no thumbnail.
        QCOMPARE(fetched, (QStringList{bare, broken, known}));
        QCOMPARE(debugLines.filter(u"preview refused"_s).size(), 1);
        // Three fetches give two writes, since the refused preview has nothing to write.
        QTRY_COMPARE(written.size(), 2);
        QCOMPARE(written.at(0), std::make_tuple(bareRow.id, std::optional<QString>(u"Fetched title"_s),
                                                std::optional<QString>(u"https://img.example.com/t.jpg"_s)));
        // The known row keeps its title and gains only the thumbnail.
        QCOMPARE(std::get<1>(written.at(1)), std::nullopt);
        QCOMPARE(std::get<2>(written.at(1)), std::optional<QString>(u"https://img.example.com/t.jpg"_s));
    }

    void usableTitles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("usable");
        // A title that merely repeats the link's host counts as no title, and upper or lower case
        // makes no difference. The next row does the same for the host with its path and query.
        QTest::newRow("host") << "www.YouTube.com" << "https://www.youtube.com/watch?v=abc" << false;
        QTest::newRow("host and id") << "youtube.com/watch?v=ABC" << "https://youtube.com/watch?v=abc" << false;
        QTest::newRow("real title") << "A song" << "https://youtube.com/watch?v=abc" << true;
        QTest::newRow("blank") << "  " << "https://youtube.com/watch?v=abc" << false;
        // This text has no host to compare the title with, so a title that is not blank is
        // accepted.
        QTest::newRow("no host") << "anything" << "not a url" << true;
    }
    void usableTitles() {
        QFETCH(QString, title);
        QFETCH(QString, url);
        // QTEST fetches the usable column itself and compares the result with it, which is why
        // that column has no QFETCH above.
        QTEST(HomeDownloadController::usableMetadataTitle(title, url).has_value(), "usable");
    }

    // Five URLs: chunks of 2, 2 and 1 with a 500 ms pause between chunks.
    void batchExtractsInChunksUnderVirtualTime() {
        FakeRoad road;
        QStringList urls;
        for (int i = 1; i <= 5; ++i) {
            urls << QStringLiteral("https://example.com/v%1.mp4").arg(i);
            road.media.insert(urls.last(), media(urls.last(), {quality(u"720p"_s)}));
        }
        urls << urls.first(); // a duplicate is dropped
        // Read from the fixture's clock before the batch begins, so the moments below are virtual
        // time since the start and can be compared exactly.
        const Instant start = road.fixture.clock->now();
        road.runBatch(urls);
        QCOMPARE(road.extractions.size(), 5);
        const auto at = [&](int i) { return road.extractions.at(i).second - start; };
        // Entries 0 and 1 are the first chunk, 2 and 3 the second, 4 the third. Links of one chunk
        // begin at the same moment, so the pauses show between 1 and 2 and between 3 and 4.
        QCOMPARE(at(0), at(1));
        QCOMPARE(at(2) - at(1), Microseconds(std::chrono::milliseconds(500)));
        QCOMPARE(at(4) - at(3), Microseconds(std::chrono::milliseconds(500)));
        QList<double> extractionFractions;
        for (const auto& shown : road.prompter->progress) {
            // Reports above 0.45 are left out, which keeps the list to the extraction stage.
            // Rounding to hundredths keeps floating-point noise out of the comparison.
            if (shown.key == u"home.startingBatchProgress"_s && shown.fraction <= 0.45) {
                extractionFractions << std::round(shown.fraction * 100) / 100;
            }
        }
        // Extraction fills the first 0.45 of the progress, reported after each chunk: 2 of 5 links
        // give 2/5 x 0.45 = 0.18, 4 of 5 give 0.36, and all 5 give 0.45.
        QCOMPARE(extractionFractions, (QList<double>{0.18, 0.36, 0.45}));
        QCOMPARE(road.starts.size(), 5);
        QCOMPARE(road.prompter->summaries.size(), 1);
        QCOMPARE(road.prompter->summaries.first().arguments.value(u"started"_s), u"5"_s);
        QVERIFY(road.prompter->summaries.first().kind == ToastKind::success);
        // The session stays readable after the batch and is merely marked inactive; a session left
        // active would make the next batch be refused.
        QVERIFY(!road.downloads->state().activePlaylist->isActive);
    }

    void batchWaitsBehindAnOpenCircuit() {
        FakeRoad road;
        const QString url = u"https://example.com/v.mp4"_s;
        road.media.insert(url, media(url, {quality(u"720p"_s)}));
        // Five failures open the circuit for this host. The cooldown is then read and checked to
        // be above zero, as otherwise there would be no wait to observe.
        for (int i = 0; i < 5; ++i) {
            road.fixture.breaker->recordFailure(u"example.com"_s);
        }
        const int cooldown = road.fixture.breaker->getRemainingCooldownSeconds(u"example.com"_s);
        QVERIFY(cooldown > 0);
        road.runBatch({url, u"https://example.com/w.mp4"_s}, std::chrono::seconds(1));
        QStringList waits;
        QStringList platforms;
        for (const auto& shown : road.prompter->progress) {
            if (shown.key == u"home.batchCooldownWait"_s) {
                waits << shown.arguments.value(u"seconds"_s);
                platforms << shown.arguments.value(u"platform"_s);
            }
        }
        QVERIFY(waits.size() >= 2);
        // The wait is reported second by second and starts one above the breaker's remaining time:
        // with 30 seconds left, the first two reports would say 31 and 30.
        QCOMPARE(waits.first(), QString::number(cooldown + 1));
        QCOMPARE(waits.at(1), QString::number(cooldown));
        // Every report of the wait names the site.
        QCOMPARE(platforms, QStringList(platforms.size(), u"platforms.unknown"_s));
        // Both links are extracted after the wait, so an open circuit delays the batch and does
        // not drop its items.
        QCOMPARE(road.extractions.size(), 2);
        // The unknown second URL fails: its row is recorded, the summary warns.
        QVERIFY(road.prompter->summaries.first().kind == ToastKind::warning);
        QCOMPARE(road.prompter->summaries.first().arguments.value(u"failed"_s), u"1"_s);
    }

    void batchStopsWhenItsSessionEnds() {
        FakeRoad road;
        QStringList urls;
        for (int i = 1; i <= 4; ++i) {
            urls << QStringLiteral("https://example.com/v%1.mp4").arg(i);
            road.media.insert(urls.last(), media(urls.last(), {quality(u"720p"_s)}));
        }
        bool finished = false;
        // The controller and the list are parameters, not captures, because parameters are kept in
        // the coroutine's frame and survive its suspension. The shared pointer also keeps the
        // controller alive while the batch is awaited.
        auto batch = [](std::shared_ptr<HomeDownloadController> c, QStringList list, bool* done) -> QCoro::Task<> {
            auto running = c->handleBatchDownload(std::move(list));
            co_await std::move(running);
            *done = true;
        };
        // Kept as a running task and not passed to waitTask: the batch stands still in the pause
        // after its first chunk until the clock is advanced below. The flag tells when it has
        // ended.
        auto running = batch(road.controller, urls, &finished);
        QTRY_COMPARE(road.extractions.size(), 2);
        // Two extractions mean that the first chunk is done and two links are left, so the session
        // ends in the middle of the batch.
        road.downloads->endPlaylistSession(road.downloads->state().activePlaylist->id);
        // Lets the 500 ms pause run out. The batch goes on only then and finds its session ended;
        // without this step it would stay suspended and finished would remain false.
        road.fixture.advance(std::chrono::milliseconds(500));
        QTRY_VERIFY(finished);
        QCOMPARE(road.extractions.size(), 2);
        // An ended session closes quietly: the progress display is dismissed once, no summary
        // appears, and the two links already extracted are not started either.
        QVERIFY(road.prompter->summaries.isEmpty());
        QCOMPARE(road.prompter->dismissed, 1);
        QVERIFY(road.starts.isEmpty());
    }

    // One choice made in the sheet for the rest of the batch is reused.
    void batchReusesOneChoice() {
        FakeRoad road;
        road.preset.useManualMode = true;
        QStringList urls;
        for (int i = 1; i <= 3; ++i) {
            urls << QStringLiteral("https://example.com/v%1.mp4").arg(i);
            road.media.insert(urls.last(), media(urls.last(), {quality(u"1080p"_s), quality(u"720p"_s)}));
        }
        // Takes the second of the two qualities, 720p, so the reused choice can be told from a
        // default that picks the first. applyToRemaining is what lets the other two links go
        // without a sheet.
        road.prompter->chooser = [](const VideoInfo& info) {
            DownloadConfig config;
            config.selectedQualities = {info.availableQualities.at(1)};
            config.applyToRemaining = true;
            return std::optional<DownloadConfig>(config);
        };
        road.runBatch(urls);
        QCOMPARE(road.prompter->sheetsOpened, 1);
        // The sheet is opened for the first of three links and is told 3, so the count includes
        // the link being asked about.
        QCOMPARE(road.prompter->remainingCounts, QList<int>{3});
        QCOMPARE(road.starts.size(), 3);
        for (const auto& request : road.starts) {
            QCOMPARE(request.quality.qualityText, u"720p"_s);
        }
    }

    void secondBatchIsRefusedWhileOneRuns() {
        FakeRoad road;
        // Occupies the playlist session under another id before the batch is asked for. The
        // refused batch must then end with a notice and without extracting its link.
        QVERIFY(road.downloads->startPlaylistSession(u"other"_s, 1, u"batch_other"_s, u"t"_s));
        waitTask(road.controller->handleBatchDownload({u"https://example.com/a.mp4"_s}));
        QVERIFY(road.notices->toastKeys().contains(u"home.batchInProgress"_s));
        QVERIFY(road.prompter->toasts.isEmpty());
        QVERIFY(road.extractions.isEmpty());
    }

    // Failures of one site while its sign-in is open share that one dialog;
    // after it only the rows that failed for want of a sign-in are retried,
    // each once.
    void signInRecoveryRetriesOnce() {
        FakeRoad road;
        const QString loginError = DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::loginRequired, u"sign in"_s);
        const auto a = road.addRow(u"https://www.youtube.com/watch?v=aaaaaaaaaaa"_s, u"a.mp4"_s,
                                   DownloadStatus::failed, loginError);
        const auto b = road.addRow(u"https://www.youtube.com/watch?v=bbbbbbbbbbb"_s, u"b.mp4"_s,
                                   DownloadStatus::failed, loginError);
        // Same site as the other two rows but a different stored error. It shares their dialog,
        // yet must not be retried, because a sign-in does not answer a network error.
        const auto other = road.addRow(u"https://www.youtube.com/watch?v=ccccccccccc"_s, u"c.mp4"_s,
                                       DownloadStatus::failed, u"networkError:timeout"_s);
        road.fixture.settle();
        road.prompter->signIn = [](VideoPlatform) { return true; };
        // With timers given, the dialog stays open until the clock is advanced, which leaves room
        // for the second and third calls to arrive while it is up.
        road.prompter->signInTimers = road.fixture.timers;
        // All three calls are begun before any is awaited. Waiting for the first here would not
        // end, since the clock that closes the dialog is advanced only further down.
        auto first = road.controller->handleAutoLogin(a.url, a.id, true);
        auto second = road.controller->handleAutoLogin(b.url, b.id, true);
        auto third = road.controller->handleAutoLogin(other.url, other.id, true);
        QCOMPARE(road.prompter->signInDialogs, 1);
        road.fixture.advance(std::chrono::seconds(1));
        waitTask(std::move(first));
        waitTask(std::move(second));
        waitTask(std::move(third));
        // Two retries for three calls: the rows that wanted a sign-in went, the one with the
        // network error stayed failed.
        QTRY_COMPARE(road.fixture.launcher->retried.size(), 2);
        QVERIFY(road.controller->wasRetriedAfterLogin(a.id));
        QVERIFY(road.controller->wasRetriedAfterLogin(b.id));
        QVERIFY(!road.controller->wasRetriedAfterLogin(other.id));

        // Failing again after its retry: the hint, no second dialog or retry.
        waitTask(road.controller->handleAutoLogin(a.url, a.id));
        QCOMPARE(road.controller->urlFieldError(), u"errorFeedback.hint.loginRequired"_s);
        QCOMPARE(road.prompter->signInDialogs, 1);
        QCOMPARE(road.fixture.launcher->retried.size(), 2);
    }

    // The row failed because the cookie database was locked, and cookies can be read by now. That
    // is enough for a retry, so the site's dialog is not opened.
    void freshCookiesRetryWithoutADialog() {
        FakeRoad road;
        road.cookies = u"# Netscape HTTP Cookie File\n"_s;
        const auto row = road.addRow(u"https://www.youtube.com/watch?v=aaaaaaaaaaa"_s, u"a.mp4"_s,
                                     DownloadStatus::failed,
                                     DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::cookieDbLocked, u"x"_s));
        road.fixture.settle();
        waitTask(road.controller->handleAutoLogin(row.url, row.id));
        QTRY_COMPARE(road.fixture.launcher->retried.size(), 1);
        QCOMPARE(road.prompter->signInDialogs, 0);
    }

    void aStartHoldsItsCookieLease_data() {
        QTest::addColumn<bool>("cookies");
        QTest::newRow("cookies") << true;
        QTest::newRow("none") << false;
    }

    // The start hands its lease on with the request: the file is there
    // while the request is held and goes with it; without cookies the
    // browser's are read instead and no file is named.
    void aStartHoldsItsCookieLease() {
        QFETCH(bool, cookies);
        FakeRoad road;
        // The browser is named in both rows. When there is cookie text the lease's file takes its
        // place and cookiesFromBrowser stays empty; otherwise the request names firefox.
        road.cookieLeases->browser = u"firefox"_s;
        if (cookies)
            road.cookies = u"# Netscape HTTP Cookie File\n"_s;
        const QString url = u"https://example.com/clip.mp4"_s;
        road.media.insert(url, media(url, {quality(u"720p"_s)}));
        road.controller->setUrlText(url);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 1);
        const StartDownloadRequest& request = road.starts.first();
        QCOMPARE(request.cookiesFile.has_value(), cookies);
        QCOMPARE(bool(request.cookiesFileLease), cookies);
        QCOMPARE(request.cookiesFromBrowser, cookies ? std::nullopt : std::optional<QString>(u"firefox"_s));
        if (!cookies)
            return;
        // Copied, because request refers to an element of road.starts, which the clear() below
        // destroys.
        const QString file = *request.cookiesFile;
        QVERIFY(QFileInfo::exists(file));
        // Destroying the recorded request lets go of the lease it carries, and the file must be
        // gone right after that, without a turn of the event loop.
        road.starts.clear();
        QVERIFY(!QFileInfo::exists(file));
    }

    void everyStartReportsWhatTheListShows_data() {
        using Event = HomeStartEvent;
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("background");
        QTest::addColumn<QList<HomeStartEvent>>("reported");
        QTest::newRow("extracted and started") << u"extracted"_s << false
                                               << QList<Event>{Event::foregroundBegun, Event::resultStarted};
        QTest::newRow("cached and started") << u"cached"_s << false
                                            << QList<Event>{Event::foregroundBegun, Event::cachedStarted};
        QTest::newRow("failed with a row") << u"failed"_s << false
                                           << QList<Event>{Event::foregroundBegun, Event::failureRecorded};
        // The manual mode opens the sheet, and no chooser is set for this row, so no choice comes
        // back and the report ends with the beginning.
        QTest::newRow("sheet dismissed") << u"dismissed"_s << false << QList<Event>{Event::foregroundBegun};
        QTest::newRow("started in the background") << u"extracted"_s << true << QList<Event>{Event::resultStarted};
        QTest::newRow("cached in the background") << u"cached"_s << true << QList<Event>{Event::cachedStarted};
        // The scheme is refused before the request begins, so even foregroundBegun is absent.
        QTest::newRow("refused scheme") << u"refused"_s << false << QList<Event>{};
    }

    // A foreground request reports that it began before anything else; a
    // start or a failure row reports itself once it is there; a request
    // that started nothing, or never began, reports nothing more.
    void everyStartReportsWhatTheListShows() {
        // Here road is the way a start takes, as named in the table; the fake itself is called f.
        QFETCH(QString, road);
        QFETCH(bool, background);
        QFETCH(QList<HomeStartEvent>, reported);
        const QString url = road == u"refused"_s ? u"javascript:alert(1)"_s : u"https://example.com/clip.mp4"_s;
        const VideoInfo info = media(url, {quality(u"720p"_s), quality(u"1080p"_s)});
        FakeRoad f([&](FakeIntakePorts& services) {
            if (road == u"cached"_s)
                services.cachedExtraction = [info](QString) { return std::optional<VideoInfo>(info); };
        });
        // Without media the extraction fails, which the failed row needs. The refused row does get
        // media, so its empty report comes from the scheme and not from a failed extraction.
        if (road != u"failed"_s)
            f.media.insert(url, info);
        if (road == u"dismissed"_s)
            f.preset.useManualMode = true;
        else
            f.prompter->chooser = [](const VideoInfo& chosen) {
                DownloadConfig config;
                config.selectedQualities = {chosen.availableQualities.first()};
                return std::optional(config);
            };
        f.requestStart(url, background);
        // Waits for the number of events first, then compares their kinds and order. For an empty
        // list the wait is met at once.
        QTRY_COMPARE(f.reported.size(), reported.size());
        QCOMPARE(f.reported, reported);
        const bool started = road == u"extracted"_s || road == u"cached"_s;
        QCOMPARE(f.starts.size(), started ? 1 : 0);
    }

    // A value of "auto" in a preset leaves the matter open and turns into an absent override,
    // while definite values are passed on. Both configurations come from one preset, the audio one
    // being a changed copy.
    void buildsConfigFromPresets() {
        FormatPresetExtended preset = defaultBuiltinPreset();
        preset.videoCodec = u"auto"_s;
        preset.maxResolution = 1080;
        const auto config = buildConfigFromPreset(preset, quality(u"1080p"_s));
        QCOMPARE(config.selectedQualities.size(), 1);
        QCOMPARE(config.maxResolutionOverride, 1080);
        QVERIFY(!config.videoCodecOverride);
        // The mp4 container comes from the built-in preset, in which this test changes only the
        // codec and the resolution limit.
        QVERIFY(config.containerFormatOverride == ContainerFormatPreference::mp4);

        FormatPresetExtended audio = preset;
        audio.audioOnly = true;
        audio.containerFormat = u"auto"_s;
        audio.playbackTarget = PlaybackPlatformTarget::windows;
        const auto audioConfig = buildConfigFromPreset(audio, quality(u"128k"_s));
        QVERIFY(audioConfig.fileType == DownloadFileType::audio);
        QVERIFY(!audioConfig.containerFormatOverride);
        // With the container on "auto" there is no container override, yet the audio target still
        // settles on m4a for the Windows playback target, and the universal playback profile is
        // enforced.
        QCOMPARE(audioConfig.qualityTarget->outputFormat, u"m4a"_s);
        QVERIFY(!audioConfig.audioCodecOverride);
        QCOMPARE(audioConfig.enforceUniversalPlaybackProfile, true);
    }
};

KORVEL_TEST_CLASS(HomeDownloadControllerTest);
#include "tst_home_download_controller.moc"
