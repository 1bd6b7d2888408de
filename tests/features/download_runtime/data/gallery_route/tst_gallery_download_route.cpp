/*
 * Drives the gallery route from a start request to the final state of its rows and files,
 * including pause, cancel, restart and failure. Three kinds of engine stand behind it: the
 * installed gallery-dl fetching from a local server, small shell scripts run in its place, and a
 * scripted engine that records requests and returns a set event. A start returns while a monitor
 * still follows the run, so tests poll the row or the set of active monitors before they check
 * results. The fixture ties the route and the control operations together, since the route deletes
 * rows through the operations that own it.
 */
#include "../../run_port_fakes.h"
#include "control_fixture.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"
#include "features/download_runtime/data/orchestration/gallery_start_route.h"
#include "features/download_runtime/data/orchestration_control/control_row_deletion.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/domain/runtime/download_group_ids.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "support/fixed_random.h"
#include "support/local_http_server.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QStandardPaths>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Takes the path by value, so the coroutine frame holds its own copy. The caller can then be a
// plain lambda, and nothing in the task refers back to the lambda's captures.
QCoro::Task<std::optional<QString>> pathTask(std::optional<QString> path) { co_return path; }

// Records what the monitor asks and answers a set event.
class ScriptedEngine final : public GalleryDownloadEngine {
public:
    // Filled in call order. An empty list proves that a start ended without reaching the engine.
    QList<GalleryDlDownloadRequest> requests;
    // Read when the engine is called, so a test sets it before start(). Left alone, a run ends in
    // an error with the text "scripted".
    GalleryDlTerminalEvent answer = GalleryDlDownloadError{QStringLiteral("scripted"), true};
    // Finishes without suspending and ignores the event sink, so the monitor sees no progress,
    // only the final event.
    QCoro::Task<GalleryDlTerminalEvent> downloadWithProgress(GalleryDlDownloadRequest request, GalleryDlEventSink) override {
        requests << request;
        co_return answer;
    }
    // Does nothing, because a scripted run has ended by the time it could be cancelled.
    QCoro::Task<> cancelDownloadForPlan(QString, std::optional<QString>, QString) override { co_return; }
};

} // namespace

class GalleryDownloadRouteTest : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;

    // Adds a gallery route with the given engine and a second set of control operations to the
    // base fixture. Route, operations and tests share one repository, so they all see the same
    // rows and in-flight sets.
    struct Fixture : ControlFixture {
        std::shared_ptr<GalleryDownloadRoute> route;
        std::shared_ptr<DownloadControlOperations> galleryControl;

        explicit Fixture(std::shared_ptr<GalleryDownloadEngine> engine) {
            GalleryDownloadRoute::Deps deps;
            deps.repository = repository;
            deps.engine = std::move(engine);
            deps.batchNotes = batchNotes;
            // The control operations own the route: the route reaches them weakly, as in the app.
            auto operations = std::make_shared<std::weak_ptr<DownloadControlOperations>>();
            // A made-up path; startGuards checks that it reaches the engine's request unchanged.
            deps.ffmpeg = std::make_shared<FixedFfmpegLocation>(QStringLiteral("/opt/tools/ffmpeg"));
            // The shared holder is still empty here and is filled as the constructor's last step,
            // once the operations exist. Row deletion can look it up only after that, so
            // construction must not delete rows.
            deps.rows = std::make_shared<ControlRowDeletion>(operations);
            deps.log = std::make_shared<LinesRunLog>();
            deps.texts = std::make_shared<KeyTexts>();
            route = std::make_shared<GalleryDownloadRoute>(deps);
            DownloadControlDeps controlDeps;
            controlDeps.repository = repository;
            controlDeps.ytdlp = ytdlp;
            controlDeps.native = native;
            controlDeps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
            controlDeps.gallery = route;
            controlDeps.ytdlpRetry = std::make_shared<IdleRetryRuns>();
            controlDeps.random = std::make_shared<FixedRandom>();
            galleryControl = std::make_shared<DownloadControlOperations>(controlDeps);
            *operations = galleryControl;
        }

        // Builds a start request for an image. The locator decides what is fetched:
        // "gallerydl:all:1" asks for one file, "gallerydl:all:2" for several.
        StartDownloadRequest request(const QString& url, const QString& locator) {
            StartDownloadRequest r;
            r.videoInfo.url = url;
            r.videoInfo.title = QStringLiteral("Post");
            r.quality.encryptedUrl = locator;
            r.quality.mediaType = MediaType::image;
            r.quality.qualityText = QStringLiteral("Image");
            r.savePath = saveDir;
            return r;
        }

        // Goes through GalleryStartRoute, so the row and its plan are created from the request,
        // unlike addGalleryRow, which writes them directly. It returns the created row and does
        // not wait for the download to end.
        DownloadEntity startThroughRoute(StartDownloadRequest r) {
            YtDlpRunServices services;
            services.repository = repository;
            services.settings = fixedRunSettings();
            services.liveStarts = std::make_shared<RecordedLiveStarts>();
            services.progressRegistry = std::make_shared<DownloadProgressRegistry>();
            services.log = std::make_shared<LinesRunLog>();
            services.texts = std::make_shared<KeyTexts>();
            services.fileIntegrity = passingIntegrityChecks();
            services.encodeReports = std::make_shared<MediaOutputProgress>(std::make_shared<SystemClock>());
            services.hardwareEncoders = std::make_shared<H264HardwareEncoder>();
            services.errorReports = std::make_shared<RecordedErrorReports>();
            services.slotAdmission =
                std::make_shared<DownloadSlotAdmissionService>(repository, [](qint64) { return false; });
            services.refererHolder = std::make_shared<DownloadRefererHolder>();
            GalleryStartRoute start(services, route);
            const Result<DownloadEntity> created = waitTask(start.call(std::move(r), CookieBrowserChoice{}));
            // The text is logged first because dataOrThrow leaves the method on failure.
            if (created.isFailure())
                qWarning() << failureText(created);
            return created.dataOrThrow();
        }

        // The rows the history shows.
        QList<DownloadEntity> visibleRows() { return waitTask(repository->getAllDownloads()).dataOrThrow(); }
        // Searches the list the history shows, so a request row replaced by its children counts as
        // gone.
        bool shown(qint64 id) {
            const auto rows = visibleRows();
            return std::any_of(rows.begin(), rows.end(), [id](const DownloadEntity& row) { return row.id == id; });
        }

        // Stores a row with a ready-made plan and gives it the wanted status in a second step,
        // because the new row carries none. The plan is saved as JSON at this moment, so later
        // changes to the caller's plan object have no effect until the test writes the JSON again.
        qint64 addGalleryRow(const GalleryDownloadPlan& plan, DownloadStatus status,
                             std::optional<QString> error = {},
                             const QString& platform = QStringLiteral("unknown")) {
            NewDownload row;
            row.url = QStringLiteral("https://gallery.example/p/1");
            row.filename = plan.outputFilename + QStringLiteral(".jpg");
            row.savePath = saveDir;
            row.platform = platform;
            row.downloadMethod = DownloadMethod::galleryDl;
            row.title = QStringLiteral("Post");
            row.executionPlanJson = plan.toJsonString();
            const qint64 id = waitTask(repository->createDownload(row)).dataOrThrow().id;
            waitTask(data->updateDownloadStatus(id, status, error));
            return id;
        }
    };

    // Writes body as an executable shell script and returns its path, to stand in for the
    // gallery-dl binary. The name is fixed, so a second call with the same dir replaces the first
    // script. The dir has to outlive the run.
    QString script(QTemporaryDir& dir, const QString& body) {
        const QString path = dir.filePath(QStringLiteral("gdl"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        // Closed before it is run, since Linux refuses to execute a file that is still open for
        // writing.
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    std::shared_ptr<GalleryDlDataSource> dataSource(const QString& tool, const QString& privateFolder) {
        GalleryDlDataSource::Options options;
        // Not a coroutine itself: it hands a copy of the path to pathTask on each call.
        options.binaryPath = [tool] { return pathTask(tool); };
        options.privateFolder = privateFolder;
        return std::make_shared<GalleryDlDataSource>(options);
    }

private Q_SLOTS:
    // The route cannot be built with a collaborator left out.
    void aMissingPortFailsAtConstruction_data() {
        QTest::addColumn<QString>("port");
        // The names serve both as row labels and as the text the error message must contain. The
        // if chain in the test has to know each of them, since its last branch takes whatever is
        // left as "texts".
        for (const char* port :
             {"repository", "gallery engine", "batch notes", "ffmpeg location", "row deletion", "log", "texts"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }
    void aMissingPortFailsAtConstruction() {
        QFETCH(QString, port);
        ControlFixture f;
        GalleryDownloadRoute::Deps deps;
        deps.repository = f.repository;
        deps.engine = std::make_shared<ScriptedEngine>();
        deps.batchNotes = f.batchNotes;
        deps.ffmpeg = std::make_shared<FixedFfmpegLocation>();
        // The holder stays empty, which is enough here because the route is only constructed.
        deps.rows = std::make_shared<ControlRowDeletion>(std::make_shared<std::weak_ptr<DownloadControlOperations>>());
        deps.log = std::make_shared<LinesRunLog>();
        deps.texts = std::make_shared<KeyTexts>();
        if (port == QStringLiteral("repository"))
            deps.repository.reset();
        else if (port == QStringLiteral("gallery engine"))
            deps.engine.reset();
        else if (port == QStringLiteral("batch notes"))
            deps.batchNotes.reset();
        else if (port == QStringLiteral("ffmpeg location"))
            deps.ffmpeg.reset();
        else if (port == QStringLiteral("row deletion"))
            deps.rows.reset();
        else if (port == QStringLiteral("log"))
            deps.log.reset();
        else
            deps.texts.reset();
        // Everything else is in place, so the message can only be about the port that was reset.
        // The route is built inside the lambda so that the helper can catch what the constructor
        // throws.
        QVERIFY(namesMissingPort(missingPortMessage([&] { GalleryDownloadRoute route(deps); }), port));
    }

    void initTestCase() {
        // The body is 2048 bytes, the size later expected both of the file on disk and of the row.
        // The handler is registered before the server starts.
        m_server.server().Get("/pic.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(2048, 'j'), "image/jpeg");
        });
        m_server.start();
    }

    // From the start use case's route to a completed row and its file, with the real gallery-dl.
    void galleryRowStartsDownloadsAndCompletes() {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("gallery-dl"));
        // Without the tool the test is skipped rather than failed; the script and scripted-engine
        // tests cover the route on such machines.
        if (tool.isEmpty())
            QSKIP("gallery-dl is not installed");
        QTemporaryDir dir;
        Fixture fx(dataSource(tool, dir.path()));
        const DownloadEntity created =
            fx.startThroughRoute(fx.request(m_server.baseUrl() + QStringLiteral("/pic.jpg"), QStringLiteral("gallerydl:all:1")));
        QCOMPARE(created.downloadMethod, DownloadMethod::galleryDl);
        // The start returns before the download is done, so the row is polled for up to 60
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(toString(fx.row(created.id).status), QStringLiteral("completed"), 60000);
        const DownloadEntity done = fx.row(created.id);
        // The prefix holds the row's id, which is known only once the row has been created.
        QVERIFY2(done.filename.startsWith(QStringLiteral("d%1_").arg(created.id)), qPrintable(done.filename));
        QCOMPARE(QFileInfo(QDir(fx.saveDir).filePath(done.filename)).size(), 2048);
        QCOMPARE(done.totalBytes, 2048);
        // The finished row still carries a plan that can be read.
        QVERIFY(GalleryDownloadPlan::tryFromJsonString(done.executionPlanJson));
        QVERIFY(!fx.repository->inFlight().activeGalleryMonitors.contains(created.id));
    }

    // Several files: each becomes a completed row of its own and the request row goes.
    void severalFilesBecomeChildRows() {
        QTemporaryDir dir;
        // The script skips its arguments until "-d", so "$2" is then the target folder. It writes
        // files of 2 and 3 bytes and prints their paths, which is how the run learns what was
        // delivered. The missing -d case is not handled: the loop relies on the option being
        // passed.
        const QString tool = script(dir, QString::fromUtf8(R"(
while [ "$1" != "-d" ]; do shift; done
mkdir -p "$2"; printf aa > "$2/a.jpg"; printf bbb > "$2/b.jpg"
echo "$2/a.jpg"; echo "$2/b.jpg")"));
        Fixture fx(dataSource(tool, dir.path()));
        const DownloadEntity created =
            fx.startThroughRoute(fx.request(QStringLiteral("https://gallery.example/p/9"), QStringLiteral("gallerydl:all:2")));
        QTRY_VERIFY_WITH_TIMEOUT(!fx.shown(created.id), 20000);
        // The request row can vanish before the monitor has finished, so its end is awaited
        // separately before the children are read.
        QTRY_VERIFY_WITH_TIMEOUT(!fx.repository->inFlight().activeGalleryMonitors.contains(created.id), 20000);
        QStringList children;
        for (const DownloadEntity& row : fx.visibleRows())
            children << QStringLiteral("%1|%2|%3|%4").arg(row.title.value_or(QString()), row.filename,
                                                          toString(row.status)).arg(row.totalBytes);
        // Sorted because the order of the history list is not what is tested.
        children.sort();
        QCOMPARE(children, (QStringList{"Post (1/2)|a.jpg|completed|2", "Post (2/2)|b.jpg|completed|3"}));
    }

    // A run that delivers nothing keeps the first failure beside the latest.
    void failureKeepsTheOriginalFailure() {
        QTemporaryDir dir;
        // The script delivers nothing and ends with code 3, which must show up in the message as
        // the latest failure.
        Fixture fx(dataSource(script(dir, QStringLiteral("exit 3")), dir.path()));
        GalleryDownloadPlan plan;
        plan.outputFilename = QStringLiteral("x");
        // The row starts out with an earlier error. Its code "networkTimeout" is dropped and only
        // "timed out" is quoted as the original failure.
        const qint64 id =
            fx.addGalleryRow(plan, DownloadStatus::waitingForNetwork, QStringLiteral("networkTimeout:timed out"));
        waitTask(fx.route->start(fx.row(id), std::nullopt, std::nullopt, std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(toString(fx.row(id).status), QStringLiteral("failed"), 20000);
        // The status may change before the monitor is done, so the message is read only after it
        // has left the active set.
        QTRY_VERIFY_WITH_TIMEOUT(!fx.repository->inFlight().activeGalleryMonitors.contains(id), 20000);
        QVERIFY2(fx.row(id).errorMessage.value_or(QString()).endsWith(
                     QStringLiteral("Original gallery failure: timed out; latest retry failure: Download failed (exit code: 3)")),
                 qPrintable(fx.row(id).errorMessage.value_or(QString())));
    }

    void startGuards() {
        auto engine = std::make_shared<ScriptedEngine>();
        Fixture fx(engine);
        // No readable plan: failed with the no-saved-data text, and the start throws.
        const qint64 old = fx.add(DownloadMethod::galleryDl, DownloadStatus::queued, QStringLiteral("old.jpg"));
        QVERIFY(failureOf(fx.route->start(fx.row(old), std::nullopt, std::nullopt, std::nullopt)));
        QCOMPARE(toString(fx.row(old).status), QStringLiteral("failed"));
        QVERIFY(fx.row(old).errorMessage.value_or(QString()).contains(GalleryDownloadRoute::kNoSavedData));
        // A completed row is not started again.
        GalleryDownloadPlan plan;
        plan.outputFilename = QStringLiteral("x");
        plan.proxyUrl = std::nullopt;
        const qint64 done = fx.addGalleryRow(plan, DownloadStatus::completed);
        // The last argument is the caller's proxy. This start returns without an error, and the
        // empty request list below shows that nothing was run.
        waitTask(fx.route->start(fx.row(done), std::nullopt, std::nullopt, QStringLiteral("http://caller:1")));
        QCOMPARE(toString(fx.row(done).status), QStringLiteral("completed"));
        QVERIFY(engine->requests.isEmpty());
        // A version-2 plan without proxy runs without the caller's proxy.
        const qint64 queued = fx.addGalleryRow(plan, DownloadStatus::queued);
        waitTask(fx.route->start(fx.row(queued), std::nullopt, std::nullopt, QStringLiteral("http://caller:1")));
        // The engine is called from the monitor, which may run after start() has returned, hence
        // the wait.
        QTRY_COMPARE_WITH_TIMEOUT(engine->requests.size(), 1, 10000);
        QVERIFY(!engine->requests[0].proxyUrl);
        // The engine is handed the ffmpeg the location names at the start.
        QCOMPARE(engine->requests[0].ffmpegPath, std::optional<QString>(QStringLiteral("/opt/tools/ffmpeg")));
        QCOMPARE(engine->requests[0].outputFilename, QStringLiteral("d%1_x").arg(queued));
        // The scripted text reaches the row with the code "unknown" in front of it. Waiting for it
        // also lets the monitor handle the engine's answer before the fixture goes away.
        QTRY_COMPARE_WITH_TIMEOUT(fx.row(queued).errorMessage, std::optional<QString>(QStringLiteral("unknown:scripted")), 10000);
    }

    // Items published before an interruption are kept; the engine fetches only the rest.
    void browserCollectionReusesPublishedItems() {
        auto engine = std::make_shared<ScriptedEngine>();
        Fixture fx(engine);
        GalleryDownloadPlan plan;
        plan.outputFilename = QStringLiteral("col");
        plan.expectedItemCount = 5;
        plan.range = QStringLiteral("all");
        // The row comes first because the published names contain its id; the plan with the
        // receipts is written over the stored one afterwards.
        const qint64 id = fx.addGalleryRow(plan, DownloadStatus::queued);
        const QString one = QStringLiteral("d%1_col_1.jpg").arg(id);
        const QString three = QStringLiteral("d%1_col_3.jpg").arg(id);
        fx.writeSaved(one, "1111");
        fx.writeSaved(three, "333");
        // Receipts 1 and 3 carry the download's prefix and have files on disk. The one for item 2
        // has neither, so it must not count and item 2 is fetched again.
        plan.publishedOutputs = {{one, 1, true}, {three, 3, true}, {QStringLiteral("foreign_2.jpg"), 2, true}};
        waitTask(fx.data->updateExecutionPlanJson(id, plan.toJsonString()));
        // The engine delivers item 2 and reports 4 and 5 as missing, out of 5.
        engine->answer = GalleryDlDownloadComplete{
            {fx.writeSaved(QStringLiteral("d%1_col_2.jpg").arg(id), "22")}, QList<int>{2}, QList<int>{4, 5}, 5};
        waitTask(fx.route->start(fx.row(id), std::nullopt, std::nullopt, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!fx.repository->inFlight().activeGalleryMonitors.contains(id), 10000);
        QCOMPARE(engine->requests.size(), 1);
        // Of items 1 to 5, the two reused ones drop out, leaving 2, 4 and 5 to request.
        QCOMPARE(engine->requests[0].range, std::optional<QString>(QStringLiteral("browser-items:2,4,5")));
        const DownloadEntity row = fx.row(id);
        QCOMPARE(toString(row.status), QStringLiteral("failed"));
        // Three files are two reused plus one fetched. The row counts as failed because the
        // collection is incomplete.
        QVERIFY2(row.errorMessage.value_or(QString()).endsWith(
                     QStringLiteral("Downloaded 3/5 files. Retry downloads only the 2 remaining file(s).")),
                 qPrintable(row.errorMessage.value_or(QString())));
        // The stored range shrinks to what is still missing, so a retry asks for 4 and 5 and not
        // for item 2 again.
        QCOMPARE(GalleryDownloadPlan::tryFromJsonString(row.executionPlanJson)->range,
                 std::optional<QString>(QStringLiteral("browser-items:4,5")));
        QStringList titles;
        // The request row stays in the list next to its children because items are still open, so
        // it is left out by id. The titles count against all 5 items, not against the 3 delivered.
        for (const DownloadEntity& other : fx.visibleRows()) {
            if (other.id != id)
                titles << other.title.value_or(QString());
        }
        titles.sort();
        QCOMPARE(titles, (QStringList{"Post (1/5)", "Post (2/5)", "Post (3/5)"}));
    }

    // A direct file restarted after its output went out: the receipt names
    // the file after its link, without the download's prefix, and the
    // restart completes the row with it instead of fetching it again. The
    // engine is handed the bare stem, so the file lands as clip.mp4. Without
    // the plan's mark the same receipt is a stranger's file.
    void aRestartedDirectFileFindsItsOutput_data() {
        QTest::addColumn<bool>("direct");
        QTest::newRow("direct file") << true;
        QTest::newRow("gallery") << false;
    }
    void aRestartedDirectFileFindsItsOutput() {
        QFETCH(bool, direct);
        auto engine = std::make_shared<ScriptedEngine>();
        Fixture fx(engine);
        GalleryDownloadPlan plan;
        plan.outputFilename = QStringLiteral("clip");
        plan.range = QStringLiteral("1");
        plan.directFile = direct;
        const qint64 id = fx.addGalleryRow(plan, DownloadStatus::queued);
        // The file lies in the save folder under the bare name, as an earlier run of a direct file
        // would have left it.
        fx.writeSaved(QStringLiteral("clip.jpg"), "jpeg");
        // The receipt has no item number, so only the file name can tie it to this download.
        plan.publishedOutputs = {{QStringLiteral("clip.jpg"), std::nullopt, true}};
        waitTask(fx.data->updateExecutionPlanJson(id, plan.toJsonString()));
        waitTask(fx.route->start(fx.row(id), std::nullopt, std::nullopt, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!fx.repository->inFlight().activeGalleryMonitors.contains(id), 10000);
        if (direct) {
            // No request at all: the existing file was enough to complete the row.
            QVERIFY(engine->requests.isEmpty());
            QCOMPARE(toString(fx.row(id).status), QStringLiteral("completed"));
            QCOMPARE(fx.row(id).filename, QStringLiteral("clip.jpg"));
        } else {
            // The name "clip.jpg" lacks the "d<id>_" prefix a gallery's own files have, so it is
            // not reused and the engine is asked, with the prefixed name.
            QCOMPARE(engine->requests.size(), 1);
            QCOMPARE(engine->requests[0].outputFilename, QStringLiteral("d%1_clip").arg(id));
        }
    }

    // An Instagram collection's files become rows of the collection's batch
    // group, each at its item's place; other collections' rows stay ungrouped.
    void aCollectionsChildrenJoinItsBatchGroup_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("grouped");
        QTest::newRow("instagram collection") << "instagram" << true;
        QTest::newRow("another site's collection") << "unknown" << false;
    }
    void aCollectionsChildrenJoinItsBatchGroup() {
        QFETCH(QString, platform);
        QFETCH(bool, grouped);
        auto engine = std::make_shared<ScriptedEngine>();
        Fixture fx(engine);
        GalleryDownloadPlan plan;
        plan.outputFilename = QStringLiteral("col");
        plan.expectedItemCount = 3;
        plan.range = QStringLiteral("all");
        const qint64 id = fx.addGalleryRow(plan, DownloadStatus::queued, std::nullopt, platform);
        QStringList files;
        // Item n gets a file of n bytes under the download's own prefix, and the list is in item
        // order, matching the item numbers in the answer below.
        for (int item = 1; item <= 3; ++item)
            files << fx.writeSaved(QStringLiteral("d%1_col_%2.jpg").arg(id).arg(item), QByteArray(item, 'x'));
        // All three items are delivered and none is missing, so the collection is complete and its
        // request row can go.
        engine->answer = GalleryDlDownloadComplete{files, QList<int>{1, 2, 3}, QList<int>{}, 3};
        waitTask(fx.route->start(fx.row(id), std::nullopt, std::nullopt, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!fx.repository->inFlight().activeGalleryMonitors.contains(id), 10000);
        QVERIFY(!fx.shown(id));
        // The group id is derived from the request row's id, which ties the children together even
        // after that row has left the history.
        const QString group = DownloadGroupIds::batchDownloadGroupId(QStringLiteral("instagram_%1").arg(id));
        QStringList children;
        for (const DownloadEntity& row : fx.visibleRows())
            children << QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(row.title.value_or(QString()), row.playlistId.value_or(QStringLiteral("-")),
                                 row.playlistIndex ? QString::number(*row.playlistIndex)
                                                   : QStringLiteral("-"),
                                 row.playlistTitle.value_or(QStringLiteral("-")),
                                 row.sourceKind.value_or(QStringLiteral("-")));
        children.sort();
        // The titles count from 1 and the places in the group from 0, so "Post (1/3)" sits at
        // place 0. The group takes its title from the request row.
        const QStringList expected = grouped ? QStringList{"Post (1/3)|" + group + "|0|Post|batch",
                                                           "Post (2/3)|" + group + "|1|Post|batch",
                                                           "Post (3/3)|" + group + "|2|Post|batch"}
                                             : QStringList{"Post (1/3)|-|-|-|-", "Post (2/3)|-|-|-|-",
                                                           "Post (3/3)|-|-|-|-"};
        QCOMPARE(children, expected);
        // Every note was taken by the row it was left for.
        QCOMPARE(fx.batchNotes->size(), 0);
    }

    // A pause stops the run; the monitor leaves the row to the pause, which commits it.
    void pauseStopsTheRunAndCommits() {
        QTemporaryDir dir;
        // With exec the shell is replaced by sleep, so there is a single process and stopping it
        // ends the run. Otherwise sleep could live on after the shell was stopped.
        const QString tool = script(dir, QStringLiteral("exec sleep 600"));
        Fixture fx(dataSource(tool, dir.path()));
        GalleryDownloadPlan plan;
        plan.outputFilename = QStringLiteral("x");
        const qint64 id = fx.addGalleryRow(plan, DownloadStatus::queued);
        waitTask(fx.route->start(fx.row(id), std::nullopt, std::nullopt, std::nullopt));
        // By the time start() returns, the row is already marked as downloading.
        QCOMPARE(toString(fx.row(id).status), QStringLiteral("downloading"));
        // Waits until a folder, hidden ones included, has appeared in the save folder, which shows
        // that the run is under way and the pause has something to stop.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(fx.saveDir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size() == 1,
                                 10000);
        // The second pause is issued before the first is awaited, so the two overlap. Both tasks
        // have to finish, and the row must end up paused once.
        auto first = fx.route->pause(id);
        auto second = fx.route->pause(id);
        waitTask(std::move(first));
        waitTask(std::move(second));
        QCOMPARE(toString(fx.row(id).status), QStringLiteral("paused"));
        QVERIFY(!fx.repository->inFlight().activeGalleryMonitors.contains(id));
        // Both in-flight sets must be empty again, since an id left behind would make the row look
        // busy.
        QVERIFY(!fx.repository->inFlight().pausingGalleryDownloads.contains(id));
    }

    // A cancel ends the run and the row stays cancelled.
    void cancelEndsTheRun() {
        QTemporaryDir dir;
        Fixture fx(dataSource(script(dir, QStringLiteral("exec sleep 600")), dir.path()));
        GalleryDownloadPlan plan;
        plan.outputFilename = QStringLiteral("x");
        const qint64 id = fx.addGalleryRow(plan, DownloadStatus::queued);
        waitTask(fx.route->start(fx.row(id), std::nullopt, std::nullopt, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(QDir(fx.saveDir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size() == 1,
                                 10000);
        // The cancel goes through the control operations instead of straight to the route, so it
        // also covers the link between the two.
        QVERIFY(waitTask(fx.galleryControl->cancelDownload(id)).isSuccess());
        // The status is checked after the monitor has ended. An earlier check could miss the
        // stopped process being recorded as a failure over the cancelled status.
        QTRY_VERIFY_WITH_TIMEOUT(!fx.repository->inFlight().activeGalleryMonitors.contains(id), 20000);
        QCOMPARE(toString(fx.row(id).status), QStringLiteral("cancelled"));
    }
};

KORVEL_TEST_CLASS(GalleryDownloadRouteTest);
#include "tst_gallery_download_route.moc"
