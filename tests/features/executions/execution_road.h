#pragma once

#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/executions/data/execution_engine.h"
#include "features/executions/data/execution_organizer.h"
#include "features/extraction/domain/usecases/leased_extraction.h"
#include "features/download_submission/domain/pending_hero_choices.h"
#include "features/library/domain/home_library_services.h"
#include "features/library/domain/library_destination_resolver.h"
#include "features/library/data/library_repository.h"
#include "features/playlists/data/playlist_execution_enumerator.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "features/playlists/domain/playlist_execution_command.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/executions/wiring/source_execution_providers.h"
#include "core/utils/async/permit_pool.h"
#include "home_real_road.h"
#include "organize_as_it_stands.h"
#include "recording_notices.h"
#include "support/database_job.h"
#include "support/task_wait.h"

#include <QTemporaryDir>
#include <QTest>

// Shared by the test files of this program, which may be compiled as one unit.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace korvel::test {

using namespace Qt::Literals::StringLiterals;

// A video preset; audio-only media never match it.
inline FormatPresetExtended videoPreset(int height = 1080) {
    FormatPresetExtended preset;
    preset.id = u"p%1"_s.arg(height);
    preset.name = u"Video %1"_s.arg(height);
    preset.maxResolution = height;
    return preset;
}

// Two audio formats: a video preset matches neither, and there is no single choice.
inline VideoInfo audioOnlyMedia(const QString& url) {
    VideoInfo info;
    info.url = url;
    info.title = u"Extracted title"_s;
    info.thumbnail = u"https://example.com/extracted.jpg"_s;
    for (const auto& [text, locator] :
         {std::pair{u"M4A 128k"_s, u"ytdlp:audio:m4a"_s}, std::pair{u"OPUS 160k"_s, u"ytdlp:audio:opus"_s}}) {
        Quality audio;
        audio.qualityText = text;
        audio.encryptedUrl = locator;
        audio.mediaType = MediaType::audio;
        info.availableQualities << audio;
    }
    return info;
}

// The extraction of the items over the road's own extraction, cookies,
// breaker and timers, as the app binds it.
inline std::shared_ptr<LeasedExtraction> leasedExtractionOf(const DownloadRoad& road) {
    const DownloadRoadPorts& ports = road.ports();
    return std::make_shared<LeasedExtraction>(
        LeasedExtraction::Ports{ports.extraction, ports.cookies, ports.breaker, ports.timers});
}

// The library of a brand that keeps downloads in a confirmed Library Root;
// its repository is bound once the road's database exists.
struct LibraryStandIn {
    class Services final : public HomeLibraryServices {
    public:
        explicit Services(LibraryStandIn& owner)
            : m_owner(owner) {}

        QString libraryRoot() const override { return m_owner.libraryRoot; }
        QCoro::Task<bool> isRootConfirmed() override { co_return m_owner.confirms; }
        QCoro::Task<bool> ensureRootConfirmed() override {
            ++m_owner.confirmations;
            co_return m_owner.confirms;
        }
        std::optional<QString> defaultCollectionId() const override { return m_owner.destination; }
        QCoro::Task<QString> downloadDestination() override { co_return m_owner.libraryRoot; }
        std::shared_ptr<LibraryRepository> repository() const override { return m_owner.repository; }
        std::shared_ptr<LibraryDestinationResolver> resolver() const override { return m_owner.resolver; }

    private:
        LibraryStandIn& m_owner;
    };

    QTemporaryDir root;
    QString libraryRoot = root.path();
    bool confirms = true;
    int confirmations = 0;
    std::optional<QString> destination;
    std::shared_ptr<LibraryRepository> repository;
    std::shared_ptr<LibraryDestinationResolver> resolver;
    std::shared_ptr<Services> services = std::make_shared<Services>(*this);

    // The collections live in the road's database.
    void bind(const std::shared_ptr<AppDatabase>& database) {
        repository = std::make_shared<LibraryRepositoryImpl>(database);
        resolver = std::make_shared<LibraryDestinationResolver>(repository);
    }
};

// The home road on real parts with the execution engine over the same
// database file. Extraction answers from `scripted` when a URL is listed
// there; any other URL goes to the real yt-dlp.
// The engine's parts are the road's own: the preparation coordinator over
// the engine's steps, a listing of whole playlists that always fails (410),
// the road's previews and parallel downloads, and the organisation step that
// takes an execution as it stands.
struct ExecutionRoad final : PlaylistExecutionListings,
                             ExecutionDownloads,
                             ExecutionNotifications,
                             ExecutionOrganization,
                             LaunchAtLoginNotice {
    using Adjust = std::function<void(ExecutionRoad&, ExecutionEngine::Ports&)>;

    QHash<QString, VideoInfo> scripted;
    // Scripted extraction failures by URL, with the extractor's error text.
    QHash<QString, QString> failures;
    // Runs inside every scripted extraction, before it answers.
    std::function<QCoro::Task<>()> duringExtraction;
    QStringList extracted;
    QStringList preparationErrors;
    QList<qint64> resumedLive;
    bool liveResumes = false;
    int published = 0;
    // The first listings fail as they do while the tools are not ready.
    int enumeratorFailures = 0;
    int enumerations = 0;
    // Every organisation step counts here, and throws while `organizationBreaks`.
    int organizingSteps = 0;
    bool organizationBreaks = false;
    bool launchesAtLogin = false;
    // What each listing of a whole playlist saw of the gate, before it answers.
    std::function<QCoro::Task<>()> whileListing;
    // The road's own notices, apart from what the home screen's prompter shows.
    std::shared_ptr<test::RecordingNotices> notices = std::make_shared<test::RecordingNotices>();
    std::unique_ptr<HomeRoad> road;
    std::shared_ptr<PlaylistExecutionRepository> repo;
    std::shared_ptr<SourceExecutionRepository> sources;
    std::shared_ptr<ExecutionEngine> runner;

    explicit ExecutionRoad(const Adjust& adjust = {}, const std::function<void(FakeIntakePorts&)>& services = {}) {
        const auto scriptedExtraction = [this, services](FakeIntakePorts& s) {
            const auto real = s.extractVideoInfo;
            s.extractVideoInfo = [this, real](ExtractionRequest request) -> QCoro::Task<Result<VideoInfo>> {
                extracted << request.url;
                if (duringExtraction && (scripted.contains(request.url) || failures.contains(request.url))) {
                    auto during = duringExtraction();
                    co_await std::move(during);
                }
                if (failures.contains(request.url))
                    co_return Result<VideoInfo>::failure(
                        AppException::download(failures.value(request.url), request.url));
                if (scripted.contains(request.url))
                    co_return Result<VideoInfo>::success(scripted.value(request.url));
                auto extracting = real(std::move(request));
                co_return co_await std::move(extracting);
            };
            if (services)
                services(s);
        };
        // The road first, then the engine over it, then the controller over
        // both, which hands its playlists and sources to the engine.
        road = std::make_unique<HomeRoad>(
            scriptedExtraction, std::nullopt, [this, &adjust](HomeRoad& home) { return engineOver(home, adjust); },
            notices);
        QObject::connect(runner.get(), &ExecutionEngine::preparationFailed, runner.get(),
                         [this](const QString& label) { preparationErrors << label; });
        // The toasts and the URL field as the home flows show them.
        road->controller->showExecutionNotices(*runner);
    }
    // A download's run goes on after its row reads completed (it retires its
    // workspace and clears the row's note of it) and holds the engine until it
    // ends. A run still waiting when the program's event loop stops never
    // ends, and takes the whole road down with it as a leak.
    // The engine's preparations may still be running when it goes, and they
    // read the road's settings: the road stays until none holds the download
    // road but the home road itself. The controller holds the engine, as the
    // container's does, and goes first.
    ~ExecutionRoad() {
        const std::weak_ptr<YtDlpRunEngine> engine = road->run.engine;
        runner.reset();
        sources.reset();
        repo.reset();
        road->controller.reset();
        if (!QTest::qWaitFor([&] { return road->downloadRoad.use_count() == 1; }, 60000))
            qWarning("the engine's preparations outlived it");
        road.reset();
        if (!QTest::qWaitFor([&] { return engine.expired(); }, 60000))
            qWarning("a download's run outlived its road");
    }
    ExecutionRoad(const ExecutionRoad&) = delete;
    ExecutionRoad& operator=(const ExecutionRoad&) = delete;

    QCoro::Task<std::shared_ptr<const PlaylistExecutionEnumerator>> enumerator() override {
        if (++enumerations <= enumeratorFailures)
            throw PlainException(u"yt-dlp binary not found"_s);
        co_return std::make_shared<const PlaylistExecutionEnumerator>(
            [this](QString, int, int) -> QCoro::Task<Result<PlaylistListing>> {
                if (whileListing) {
                    auto during = whileListing();
                    co_await std::move(during);
                }
                co_return Result<PlaylistListing>::failure(PlainException(u"Playlist fetch failed: 410"_s));
            });
    }
    QCoro::Task<bool> cancel(qint64 downloadId) override { return road->downloads->cancelDownload(downloadId); }
    QCoro::Task<std::optional<bool>> pause(qint64) override { co_return std::nullopt; }
    QCoro::Task<std::optional<bool>> resume(qint64) override { co_return std::nullopt; }
    QCoro::Task<bool> resumeDeferredLive(qint64 downloadId) override {
        resumedLive << downloadId;
        co_return liveResumes;
    }
    QCoro::Task<void> publishPending() override {
        ++published;
        co_return;
    }
    QCoro::Task<PlaylistExecutionSession> ensurePlaylistExecutionOrganization(PlaylistExecutionSession session) override {
        auto organizing = organizeAsItStands(repo, sources, std::move(session));
        co_return co_await std::move(organizing);
    }
    QCoro::Task<bool> preparePlaylistExecutionOrganization(PlaylistExecutionSession session) override {
        ++organizingSteps;
        if (organizationBreaks)
            throw std::runtime_error("organisation broke");
        auto ensure = [this](PlaylistExecutionSession organized) {
            return ensurePlaylistExecutionOrganization(std::move(organized));
        };
        auto preparing = ExecutionOrganizer::prepareThrough(ensure, sources, {}, std::move(session));
        co_return co_await std::move(preparing);
    }
    QCoro::Task<bool> enabled() override { co_return launchesAtLogin; }
    void openStartupSettings() override {}

    SqlValue scalar(const QString& statement, const SqlArgs& args = {}) {
        return runDatabaseJob(*road->run.database, [statement, args](DatabaseSession& s) {
            return s.connection().scalar(statement, args);
        });
    }
    void sql(const QString& statement, const SqlArgs& args = {}) {
        runDatabaseJob(*road->run.database, [statement, args](DatabaseSession& s) {
            s.connection().execute(statement, args);
            return 0;
        });
    }
    QString session(const QString& column, const QString& id) {
        return scalar(u"SELECT %1 FROM playlist_execution_sessions WHERE id = ?"_s.arg(column), {id})
            .toText();
    }
    QString item(const QString& column, const QString& id, const QString& videoId) {
        return scalar(
                   u"SELECT %1 FROM playlist_execution_items WHERE execution_id = ? AND video_id = ?"_s.arg(
                       column),
                   {id, videoId})
            .toText();
    }
    // An execution past enumeration whose items are the given URLs (video ids "v0", "v1", ...).
    void prepared(const QString& id, const QStringList& urls, const FormatPresetExtended& preset,
                  const QString& sourceKind = u"playlist"_s, const QString& platform = u"youtube"_s) {
        PlaylistExecutionCommand command;
        command.executionId = id;
        command.sourceUrl = u"https://www.youtube.com/playlist?list=PL1"_s;
        command.title = u"Mix"_s;
        for (int i = 0; i < urls.size(); ++i)
            command.selectedVideoIds << u"v%1"_s.arg(i);
        command.defaultPresetJson = QString::fromStdString(preset.toJson().dump());
        waitTask(repo->accept(command));
        QList<PlaylistExecutionItemSeed> seeds;
        for (int i = 0; i < urls.size(); ++i)
            seeds << PlaylistExecutionItemSeed{u"v%1"_s.arg(i), urls[i], i};
        QVERIFY(waitTask(repo->materializeItems(id, seeds, 0)));
        sql(u"UPDATE playlist_execution_sessions SET source_kind = ?, source_platform = ? WHERE id = ?"_s,
            {sourceKind, platform, id});
        sql(u"UPDATE playlist_execution_items SET source_platform = ? WHERE execution_id = ?"_s,
            {platform, id});
    }
    // Waits until the row of the URL has completed or failed, and gives it.
    void waitUntilFinished(const QString& url, DownloadEntity& finished) {
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto row = road->rowFor(url);
                finished = row.value_or(DownloadEntity{});
                return row &&
                       (row->status == DownloadStatus::completed || row->status == DownloadStatus::failed);
            }(),
            180000);
    }
    PlaylistExecutionSession sessionOf(const QString& id) {
        const std::optional<PlaylistExecutionSession> found = waitTask(repo->getSession(id));
        return found.value_or(PlaylistExecutionSession{});
    }
    PlaylistExecutionItem itemOf(const QString& id, int position = 0) {
        return waitTask(repo->getItemsPage(id, 100, 0)).value(position);
    }

    // The engine over the home road's database, gate and download road.
    std::shared_ptr<ExecutionEngine> engineOver(HomeRoad& home, const Adjust& adjust) {
        repo = std::make_shared<PlaylistExecutionRepository>(home.run.database);
        sources = std::make_shared<SourceExecutionRepository>(home.run.database);
        ExecutionEngine::Ports ports;
        ports.repository = repo;
        ports.sourceRepository = sources;
        ports.gate = home.run.gate;
        ports.permits = std::make_shared<PermitPool>(2);
        ports.submitter = home.downloadRoad;
        ports.extraction = leasedExtractionOf(*home.downloadRoad);
        ports.library = home.downloadRoad->library();
        ports.clock = std::make_shared<SystemClock>();
        ports.listings = own<PlaylistExecutionListings>();
        // The app's own, with its destination checks.
        ports.commands = createSourceExecutionCommandService(sources, home.run.gate);
        ports.downloads = own<ExecutionDownloads>();
        ports.notifications = own<ExecutionNotifications>();
        ports.organization = own<ExecutionOrganization>();
        ports.launchAtLogin = own<LaunchAtLoginNotice>();
        if (adjust)
            adjust(*this, ports);
        runner = std::make_shared<ExecutionEngine>(std::move(ports));
        return runner;
    }

    // One of the road's own ports; the road outlives its engine.
    template <class Port>
    std::shared_ptr<Port> own() {
        return std::shared_ptr<Port>(std::shared_ptr<Port>{}, static_cast<Port*>(this));
    }
};

} // namespace korvel::test
