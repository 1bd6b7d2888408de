#pragma once

#include "core/auth/cookie_lease_file.h"
#include "features/settings/domain/builtin_presets.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "fake_cookie_leases.h"
#include "fake_intake_ports.h"
#include "notifier_fixture.h"
#include "recording_notices.h"
#include "recording_prompter.h"
#include "support/task_wait.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace korvel::test {

using namespace Qt::Literals::StringLiterals;

inline Quality quality(const QString& text, const QString& locator = u"ytdlp:best:mp4"_s) {
    Quality q;
    q.qualityText = text;
    q.encryptedUrl = locator;
    q.mediaType = MediaType::video;
    return q;
}

inline VideoInfo media(const QString& url, QList<Quality> qualities) {
    VideoInfo info;
    info.url = url;
    info.title = u"Title of "_s + url.section(QLatin1Char('/'), -1);
    info.availableQualities = std::move(qualities);
    return info;
}

// A starter that answers with whatever the test binds.
struct FakeStarter final : DownloadStarter {
    std::function<QCoro::Task<Result<DownloadEntity>>(StartDownloadRequest)> answer;
    QCoro::Task<Result<DownloadEntity>> start(StartDownloadRequest request) override {
        return answer(std::move(request));
    }
};

// The controller over fakes: extraction answers from a table at once, a
// start writes a row into the fake store, and time is virtual.
struct FakeRoad {
    NotifierFixture fixture;
    std::shared_ptr<DownloadsNotifier> downloads;
    QueueParts queue;
    std::shared_ptr<RecordingPrompter> prompter = std::make_shared<RecordingPrompter>();
    // The road's own notices, apart from what the prompter shows.
    std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
    std::shared_ptr<HomeDownloadController> controller;
    // Writes the row unless a test binds another answer.
    std::shared_ptr<FakeStarter> starter = std::make_shared<FakeStarter>();
    // Leases `cookies` on every read.
    std::shared_ptr<FakeCookieLeases> cookieLeases = std::make_shared<FakeCookieLeases>();
    QHash<QString, VideoInfo> media;
    // What the extractor answers for a URL outside `media`.
    QString extractionFailure = u"ERROR: HTTP Error 404: Not Found"_s;
    QList<QPair<QString, Instant>> extractions;
    QList<StartDownloadRequest> starts;
    // What the browser stamped of the pages it handed over.
    std::shared_ptr<DownloadRefererHolder> referers = std::make_shared<DownloadRefererHolder>();
    // What the controller reported of its starts, in order.
    QList<HomeStartEvent> reported;
    ActivePresetState preset;
    // The web view's cookies: each read leases them into a new file here.
    std::optional<QString> cookies;
    QTemporaryDir leaseDir;
    QTemporaryDir downloadDir;
    qint64 nextId = 100;

    // `adjust` binds further services before the controller is built.
    explicit FakeRoad(const std::function<void(FakeIntakePorts&)>& adjust = {}) {
        preset.activePreset = defaultBuiltinPreset();
        preset.activePresetId = preset.activePreset.id;
        preset.currentConfig = preset.activePreset;
        fixture.settings.downloadPath = downloadDir.path();
        fixture.settings.usePlatformSubfolders = false;

        DownloadsNotifierDeps deps;
        QueueSources sources;
        deps.store = fixture.store;
        sources.launcher = fixture.launcher;
        deps.commands = fixture.commands;
        deps.effects = fixture.effects;
        sources.slotAdmission = std::make_shared<DownloadSlotAdmissionService>(fixture.store, [](qint64) { return false; });
        deps.progressRegistry = fixture.progress;
        deps.gate = fixture.gate;
        deps.breaker = fixture.breaker;
        deps.timers = fixture.timers;
        deps.clock = fixture.clock;
        sources.random = fixture.random;
        deps.settings = std::make_shared<FixtureQueueSettings>(fixture.settings);
        bindQuietNotifierOutlets(deps);
        queue = bindQueueParts(deps, fixture.settings, sources,
                               std::make_shared<DownloadDispatchGuard>([] { return false; },
                                                                       []() -> QCoro::Task<bool> { co_return true; }));
        downloads = std::make_shared<DownloadsNotifier>(std::move(deps));

        FakeIntakePorts services;
        services.extractVideoInfo = [this](ExtractionRequest request) { return extract(request.url); };
        services.extraction = std::make_shared<ExtractionNotifier>(services.extractVideoInfo, nullptr, fixture.timers,
                                                                   fixture.clock);
        services.createDownloadRow = [this](NewDownload row) { return create(std::move(row)); };
        services.downloads = downloads;
        services.queue = queue.roadQueue();
        services.settings = [this] { return fixture.settings; };
        services.activePreset = [this] { return preset; };
        services.breaker = fixture.breaker;
        services.timers = fixture.timers;
        services.referers = referers;
        if (adjust) {
            adjust(services);
        }
        starter->answer = [this](StartDownloadRequest request) { return start(std::move(request)); };
        cookieLeases->lease = [this](QString) -> QCoro::Task<CookieLease> {
            CookieLease lease;
            if (cookies)
                lease = CookieLeaseFile::create(leaseDir.filePath(u"leases"_s), *cookies);
            co_return lease;
        };
        controller = services.controller(starter, cookieLeases, notices, prompter);
        QObject::connect(controller.get(), &HomeDownloadController::startReported, controller.get(),
                         [this](HomeStartEvent event) { reported.append(event); });
    }

    // Puts the URL into the field and runs the header's start until it is idle.
    void startFromHeader(const QString& url) {
        controller->setUrlText(url);
        waitTask(controller->startDownloadFromHeader());
        QTRY_VERIFY(!controller->isBusy());
    }
    // The header's start of the URL, or a background request of it, until the flows are idle.
    void requestStart(const QString& url, bool background) {
        if (!background) {
            startFromHeader(url);
            return;
        }
        StartDownloadOptions options;
        options.backgroundRequestUrl = url;
        waitTask(controller->startDownload(options));
        QTRY_VERIFY(!controller->isBusy());
    }

    QCoro::Task<Result<VideoInfo>> extract(QString url) {
        extractions.append({url, fixture.clock->now()});
        if (media.contains(url)) {
            co_return Result<VideoInfo>::success(media.value(url));
        }
        co_return Result<VideoInfo>::failure(AppException::download(extractionFailure, url));
    }

    DownloadEntity addRow(const QString& url, const QString& filename, DownloadStatus status,
                          std::optional<QString> error = {}) {
        DownloadEntity row = makeRow(nextId++, status, url);
        row.filename = filename;
        row.errorMessage = error;
        fixture.store->rows.append(row);
        fixture.store->emitRows();
        return row;
    }

    QCoro::Task<Result<DownloadEntity>> start(StartDownloadRequest request) {
        starts.append(request);
        co_return Result<DownloadEntity>::success(
            addRow(request.videoInfo.url, request.videoInfo.title + u".mp4"_s, DownloadStatus::downloading));
    }

    QCoro::Task<Result<DownloadEntity>> create(NewDownload row) {
        co_return Result<DownloadEntity>::success(addRow(row.url, row.filename, row.initialStatus, row.errorMessage));
    }

    // Moves virtual time on only once the real work in flight (the save
    // folder checks on workers) has answered, so a limit measured in virtual
    // time never runs out under a check that already finished.
    void advance(Microseconds step) {
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        fixture.settle();
        fixture.advance(step);
    }

    // Runs the batch while moving virtual time on in steps.
    void runBatch(QStringList urls, Microseconds step = std::chrono::milliseconds(500)) {
        bool finished = false;
        auto batch = [](std::shared_ptr<HomeDownloadController> c, QStringList list, bool* done) -> QCoro::Task<> {
            auto running = c->handleBatchDownload(std::move(list));
            co_await std::move(running);
            *done = true;
        };
        auto running = batch(controller, std::move(urls), &finished);
        for (int i = 0; i < 200 && !finished; ++i) {
            advance(step);
            // Work on threads of its own (the database's, a key's derivation)
            // answers in real time: each step gives it a moment before the next.
            static_cast<void>(QTest::qWaitFor([&finished] { return finished; }, 20));
        }
        QVERIFY(finished);
    }
};

} // namespace korvel::test
