#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

#include "bridge/contained_process_runner.h"
#include "bridge/engine_api_source.h"
#include "bridge/engine_exceptions.h"
#include "bridge/engine_lib_api.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/network/proxy_url.h"
#include "core/services/analytics/usage_events.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/network/user_agent_source.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/services/youtube_snapshot/youtube_watch_pages.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/blank_text.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_model/domain/services/subtitles_skipped_reporter.h"
#include "features/media_output/data/save_folder_publisher.h"
#include "features/ytdlp/data/native_youtube/native_youtube_data_source.h"
#include "features/ytdlp/data/recovery/youtube_download_identity.h"
#include "features/ytdlp/data/recovery/youtube_promotion_receipt.h"
#include "features/ytdlp/data/ytdlp/loopback_request_relay.h"
#include "features/ytdlp/data/ytdlp/ytdlp_arguments.h"
#include "features/ytdlp/data/ytdlp/ytdlp_direct_extraction.h"
#include "features/ytdlp/data/ytdlp/ytdlp_media_output_request.h"
#include "features/ytdlp/data/ytdlp/ytdlp_output_lines.h"
#include "features/ytdlp/data/ytdlp/ytdlp_plugin_use.h"
#include "features/ytdlp/data/ytdlp/ytdlp_private_file.h"
#include "features/ytdlp/data/ytdlp/ytdlp_publication_failure.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <cmath>

namespace korvel {

namespace {

YtDlpDataSource::Dependencies withRequiredParts(YtDlpDataSource::Dependencies deps) {
    const char* owner = "YtDlpDataSource";
    deps.tools = requiredPort(std::move(deps.tools), owner, "YtDlpToolRegistry");
    deps.engine = requiredPort(std::move(deps.engine), owner, "EngineApiSource");
    deps.timers = requiredPort(std::move(deps.timers), owner, "TimerSource");
    deps.clock = requiredPort(std::move(deps.clock), owner, "Clock");
    deps.circuitBreaker = requiredPort(std::move(deps.circuitBreaker), owner, "CircuitBreakerService");
    deps.recoveryRecords = requiredPort(std::move(deps.recoveryRecords), owner, "YtDlpRecoveryRecords");
    deps.userAgents = requiredPort(std::move(deps.userAgents), owner, "UserAgentSource");
    deps.youtubePolicies = requiredPort(std::move(deps.youtubePolicies), owner, "RemoteYouTubePolicies");
    deps.usageEvents = requiredPort(std::move(deps.usageEvents), owner, "UsageEvents");
    deps.skippedSubtitles = requiredPort(std::move(deps.skippedSubtitles), owner, "SubtitlesSkippedReporter");
    deps.httpRecovery = requiredPort(std::move(deps.httpRecovery), owner, "YouTubeHttpRecovery");
    deps.watchPages = requiredPort(std::move(deps.watchPages), owner, "YouTubeWatchPages");
    return deps;
}

constexpr int kKeptErrorLines = 20;
constexpr int kErrorLineChars = 4096;
const QString kFinalPathFile = QStringLiteral(".korvel-final-path");
const QString kInfoJsonFile = QStringLiteral(".korvel-info.json");
// The downloaded file as its transfer left it, kept by a hard link.
const QString kAsTransferredFile = QStringLiteral(".korvel-as-transferred");

// A run whose file nothing else gives a length for (a direct file through
// the generic extractor, say) keeps the file as it came: yt-dlp's metadata
// copy of a cut transfer declares only what it holds.
std::optional<QString> asTransferredPath(const YtDlpDownloadRequest& request, const QString& workspace) {
    const YtDlpDownloadOptions& o = request.options;
    if (request.extractedSeconds || o.skipDownload || o.liveFromStart)
        return std::nullopt;
    return QDir(workspace).filePath(kAsTransferredFile);
}
// The HLS fallback of a refused transfer writes apart from the partial it
// falls back from, whose name it would otherwise take over.
const QString kHlsFallbackFolder = QStringLiteral("hls-fallback");

YtDlpProgress progressOf(const bridge::YtDlpProgressDto& dto) {
    YtDlpProgress p;
    p.percent = dto.percent;
    if (dto.downloadedBytes) {
        p.downloadedBytes = static_cast<qint64>(*dto.downloadedBytes);
    }
    if (dto.totalBytes) {
        p.totalBytes = static_cast<qint64>(*dto.totalBytes);
    }
    p.speed = dto.speed;
    if (dto.etaSeconds) {
        p.eta = std::chrono::seconds(*dto.etaSeconds);
    }
    if (dto.status == QLatin1String("postprocessing")) {
        p.status = YtDlpDownloadStatus::postProcessing;
    } else if (dto.status == QLatin1String("finished")) {
        p.status = YtDlpDownloadStatus::finished;
    } else if (dto.status == QLatin1String("error")) {
        p.status = YtDlpDownloadStatus::error;
    }
    // Without any byte count yt-dlp knows no share of the whole.
    if (!dto.downloadedBytes && !dto.totalBytes && dto.percent == 0 && p.status == YtDlpDownloadStatus::downloading) {
        p.percent = std::nan("");
    }
    return p;
}

YtDlpProgressUpdate stageUpdate(YtDlpDownloadStatus status) {
    YtDlpProgress p;
    p.percent = 100;
    p.status = status;
    return {p};
}

// The last path yt-dlp wrote after moving its output into place.
QString reportedFinalPath(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const auto lines = QString::fromUtf8(f.read(1 << 20)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// The one file a run without media left in its workspace (yt-dlp reports no
// final path then), of the subtitle format when one was asked for; empty when
// there is none or more than one.
QString writtenSidecar(const QString& workspace, const std::optional<QString>& format) {
    QStringList found;
    for (const QFileInfo& entry : QDir(workspace).entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        if (!isBlank(format) && entry.suffix().compare(format->trimmed(), Qt::CaseInsensitive) != 0) {
            continue;
        }
        found << entry.absoluteFilePath();
    }
    return found.size() == 1 ? found.first() : QString();
}

void writePrivateText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(text.toUtf8()) < 0) {
        throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("Could not keep the media information for yt-dlp"));
    }
}

using RunEnvironment = QList<std::pair<QString, QString>>;

RunEnvironment baseEnvironment() {
    return {{QStringLiteral("PYTHONUTF8"), QStringLiteral("1")}, {QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8")}};
}

// A list variable of the app's own environment with `added` after it.
QString extendedList(const char* name, const QString& added, QChar separator) {
    const QString present = qEnvironmentVariable(name);
    return present.isEmpty() ? added : present + separator + added;
}

// A proxy cannot reach our own loopback address; yt-dlp's proxy handler
// still honours the exemption list.
void exemptLoopback(RunEnvironment& environment) {
    const QString loopback = QStringLiteral("127.0.0.1,localhost,::1");
    const QString exempt = extendedList(qEnvironmentVariableIsSet("NO_PROXY") ? "NO_PROXY" : "no_proxy", loopback,
                                        QLatin1Char(','));
    environment.append({QStringLiteral("NO_PROXY"), exempt});
    environment.append({QStringLiteral("no_proxy"), exempt});
}

LoopbackRequestRelay::Upstream relayUpstreamOf(const YtDlpDownloadRequest& request) {
    LoopbackRequestRelay::Upstream upstream;
    upstream.headers = request.options.headers;
    upstream.userAgent = request.options.userAgent;
    upstream.referer = request.options.referer;
    upstream.proxyUrl = request.options.downloadOptions.proxyUrl;
    upstream.timeout = std::chrono::seconds(request.options.downloadOptions.socketTimeout);
    return upstream;
}

QByteArray readCookieFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw YtDlpException(YtDlpErrorType::loginRequired, QStringLiteral("The cookie file could not be read"));
    }
    return file.readAll();
}
// Journals the move of a YouTube output into the save folder before it
// happens, so start-up finishes a move cut short.
QCoro::Task<> writePromotionReceipt(QString prepared, QString name, QString saveFolder, QString workspace,
                                    qint64 downloadId, bool usedHlsFallback) {
    YouTubePromotionEntry entry;
    entry.sourceRelativePath = QDir(workspace).relativeFilePath(prepared);
    auto naming = FileUtils::getUniqueFilename(saveFolder, name);
    entry.destinationRelativePath = co_await std::move(naming);
    entry.bytes = QFileInfo(prepared).size();
    entry.isMain = true;
    const QList<YouTubePromotionEntry> entries{entry};
    auto writing = YouTubePromotionReceipt::writeAtomic(workspace, entries, downloadId, saveFolder, usedHlsFallback,
                                                        usedHlsFallback);
    if (!co_await std::move(writing)) {
        throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("youtube_promotion_receipt_write_failed"));
    }
}

// Where one YouTube run's finished output goes; copied into the publishing
// coroutine so that it outlives the handoff that asked for it.
struct WorkspacePublication {
    QString workspace;
    QString saveFolder;
    qint64 downloadId = 0;
    bool usedHlsFallback = false;
};

QCoro::Task<QString> journalThenPublish(WorkspacePublication where, std::shared_ptr<MediaOutputPublisher> publisher,
                                        QString output, QString name) {
    ensureInsideWorkspace(output, where.workspace);
    auto journaling =
        writePromotionReceipt(output, name, where.saveFolder, where.workspace, where.downloadId, where.usedHlsFallback);
    co_await std::move(journaling);
    auto publishing = publisher->publish(std::move(output), std::move(name));
    co_return co_await std::move(publishing);
}

// Journals the move of each verified output of a YouTube run's workspace for
// start-up recovery, then lets media output's publisher make it.
class YouTubePromotionJournaling final : public MediaOutputPublisher {
public:
    YouTubePromotionJournaling(WorkspacePublication where, std::shared_ptr<MediaOutputPublisher> publisher)
        : m_where(std::move(where))
        , m_publisher(std::move(publisher)) {}

    QCoro::Task<QString> publish(QString output, QString name) override {
        return journalThenPublish(m_where, m_publisher, std::move(output), std::move(name));
    }

private:
    WorkspacePublication m_where;
    std::shared_ptr<MediaOutputPublisher> m_publisher;
};

// The publisher of a run's verified outputs: media output's own, confined to
// the workspace; a YouTube run journals each move first.
std::shared_ptr<MediaOutputPublisher> runPublisher(WorkspacePublication where, bool youtube) {
    if (!youtube) {
        return std::make_shared<SaveFolderPublisher>(where.saveFolder, where.workspace);
    }
    auto publisher = std::make_shared<SaveFolderPublisher>(where.saveFolder);
    return std::make_shared<YouTubePromotionJournaling>(std::move(where), std::move(publisher));
}
} // namespace

struct YtDlpDataSource::Run {
    qint64 downloadId = 0;
    QString attemptId;
    QString workspace;
    std::shared_ptr<bridge::ContainedProcessHandle> handle;
    bool cancelled = false;
    bool preserveWorkspace = false;
    bool stopped = false;
    bool releasedNetwork = false;
    // The media output step while it runs, so a cancel reaches it.
    std::shared_ptr<MediaOutputService> output;
    // HTTP 403 recoveries started, and the partial bytes when the last began.
    int httpRecoveries = 0;
    qint64 bytesBeforeRecovery = 0;
    // The recovery of a refused transfer this attempt of a chain makes (1 to 3), or 0.
    int chainRecovery = 0;
    // The attempt as its recovery records see it, once its workspace is known.
    YtDlpRecoveryAttempt records;
};

class YtDlpDataSource::RunOutputWatcher final : public MediaOutputDeliveryWatcher {
public:
    RunOutputWatcher(std::shared_ptr<Run> run, std::shared_ptr<YtDlpEventStream> stream)
        : m_run(std::move(run))
        , m_stream(std::move(stream)) {}

    void serviceChanged(std::shared_ptr<MediaOutputService> service) override {
        m_run->output = service;
        // Cancelled between two steps: the next one stops at its first check.
        if (service && m_run->cancelled) {
            detach(service->cancel(), QCoreApplication::instance());
        }
    }

    void updated(const MediaOutputUpdate& update) override {
        if (update.verifying) {
            m_stream->push(stageUpdate(YtDlpDownloadStatus::postProcessing));
        }
    }

private:
    std::shared_ptr<Run> m_run;
    std::shared_ptr<YtDlpEventStream> m_stream;
};

struct YtDlpDataSource::PreparedRun {
    YtDlpRunFiles files;
    std::unique_ptr<YtDlpPrivateFile> cookieLease;
    std::unique_ptr<YtDlpPrivateFile> privateConfig;
    // Serves a one-shot POST's answer to yt-dlp while it runs.
    std::unique_ptr<LoopbackRequestRelay> relay;
    std::unique_ptr<YtDlpPrivateFile> webViewPage;
    QStringList arguments;
    RunEnvironment environment = baseEnvironment();
};

// What an attempt came to, as far as it went.
struct YtDlpDataSource::AttemptEnd {
    std::optional<YtDlpException> failure;
    bool discard = false;
    bool interrupted = false;
    // Holds the run's secrets; reset as soon as yt-dlp has ended.
    std::optional<PreparedRun> prepared;
};

struct YtDlpDataSource::Outcome {
    bool exited = false;
    std::optional<int32_t> exitCode;
    QStringList errorLines;
    QStringList fetchedSubtitles;
    // Why the run's output could not be followed to its end.
    std::optional<QString> streamFailure;
};

YtDlpDataSource::YtDlpDataSource(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(withRequiredParts(std::move(dependencies)))
    , m_workspaces(m_deps.tempFolder, brandName(m_deps.brand), m_deps.clock, m_deps.timers)
    , m_runner(std::make_unique<bridge::ContainedProcessRunner>(
          bridge::BridgeContainedProcessGateway(m_deps.engine), m_deps.timers,
          m_deps.outputPollInterval.value_or(bridge::ContainedProcessRunner::kPollInterval))) {}

YtDlpDataSource::~YtDlpDataSource() {
    // The application is shutting down: every tree ends, and each run reports the interruption.
    for (const auto& [id, run] : m_runs) {
        if (run->handle) {
            detach(run->handle->cancelAndWait([] {}), QCoreApplication::instance());
        }
    }
}

QCoro::Task<> YtDlpDataSource::initialize() {
    const Lifetime life(this);
    const auto tools = m_deps.tools;
    auto findYtdlp = tools->binaryPath(BinaryType::ytDlp);
    const auto ytdlp = co_await std::move(findYtdlp);
    if (!life) {
        co_return;
    }
    m_ytdlpPath = ytdlp;
    auto findFfmpeg = tools->binaryPath(BinaryType::ffmpeg);
    const auto ffmpeg = co_await std::move(findFfmpeg);
    if (!life) {
        co_return;
    }
    m_ffmpegPath = ffmpeg;
    if (m_ytdlpPath) {
        auto readVersion = tools->version(BinaryType::ytDlp);
        const auto version = co_await std::move(readVersion);
        if (!life) {
            co_return;
        }
        m_version = version;
    }
}

QCoro::Task<bool> YtDlpDataSource::ensureFFmpegOrRepair() {
    const Lifetime life(this);
    const auto tools = m_deps.tools;
    auto path = co_await tools->binaryPath(BinaryType::ffmpeg);
    if (!path) {
        appLogger().warning(QStringLiteral("[yt-dlp] FFmpeg is missing; repairing the managed tools"));
        co_await tools->repair(BinaryType::ffmpeg);
        path = co_await tools->binaryPath(BinaryType::ffmpeg);
    }
    if (life) {
        m_ffmpegPath = path;
    }
    if (!path) {
        appLogger().error(QStringLiteral("[yt-dlp] FFmpeg is still missing after the repair"));
    }
    co_return path.has_value();
}

QCoro::Task<YtDlpVideoInfo> YtDlpDataSource::extractInfo(QString url, YtDlpExtractOptions options) {
    const Lifetime life(this);
    if (!m_deps.circuitBreaker->isRequestAllowed(PlatformDetector::circuitKey(url))) {
        throw YtDlpException(YtDlpErrorType::circuitBreakerOpen,
                             QStringLiteral("Requests to this site are paused after repeated failures"));
    }
    if (!m_ytdlpPath) {
        co_await initialize();
        if (!life) {
            throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("The download engine was shut down"));
        }
    }
    if (!m_ytdlpPath) {
        throw YtDlpException(YtDlpErrorType::binaryNotFound, QStringLiteral("yt-dlp is not installed"));
    }
    if (options.cancellation && options.cancellation->isCompleted()) {
        throw ProcessCancelledException();
    }
    auto leasing = leaseCookies(url, options.cookiesFile, !isBlank(options.cookiesFromBrowser),
                                options.allowCookieSnapshot);
    const std::unique_ptr<YtDlpPrivateFile> cookieLease = co_await std::move(leasing);
    if (!life) {
        throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("The download engine was shut down"));
    }
    bridge::YtdlpExtractArgs args;
    if (cookieLease) {
        args.tool.cookiesFile = cookieLease->path();
    }
    args.tool.binaryPath = *m_ytdlpPath;
    args.tool.cookiesFromBrowser =
        isBlank(options.cookiesFromBrowser) ? std::nullopt : options.cookiesFromBrowser;
    args.tool.proxyUrl = options.proxyUrl;
    m_workspaces.ensureRoot();
    const std::unique_ptr<YtDlpPrivateFile> proxyConfig = keepToolSecretsPrivate(args.tool, m_workspaces.root());
    args.url = url;
    args.extractorClient = isBlank(options.extractorClient) ? std::nullopt : options.extractorClient;
    if (!args.extractorClient && options.youtubeAttempt && !options.youtubeAttempt->clients.isEmpty()) {
        args.extractorClient = options.youtubeAttempt->clients.join(QLatin1Char(','));
    }
    if (options.timeoutSecs && *options.timeoutSecs > 0) {
        args.timeoutSecs = static_cast<uint64_t>(*options.timeoutSecs);
    }
    // Kept until the extraction ends: the captured page lives as long as this.
    std::optional<YtDlpPluginUse> plugins;
    if (options.youtubeAttempt) {
        m_workspaces.ensureRoot();
        auto preparing = prepareYtDlpPlugins(*options.youtubeAttempt, url, std::nullopt, pluginSources());
        plugins = co_await std::move(preparing);
        if (!life) {
            throw YtDlpException(YtDlpErrorType::unknown,
                                 QStringLiteral("The download engine was shut down"));
        }
        for (const auto& [name, value] : plugins->environment) {
            args.environment.append({name, value});
        }
    }
    const auto engine = m_deps.engine;
    std::optional<QString> failure;
    std::optional<QString> directReason;
    std::optional<bridge::YtDlpVideoInfoDto> dto;
    auto extraction = runCatching<bridge::YtDlpVideoInfoDto>(
        [engine, args] { return engine->api().ytdlpExtractInfo(args); });
    const Caught<bridge::YtDlpVideoInfoDto> extracted = co_await std::move(extraction);
    if (extracted.isFailure()) {
        const std::optional<bridge::EngineException> refused =
            errorAs<bridge::EngineException>(extracted.exceptionOrNull());
        if (refused) {
            directReason = directExtractionReason(refused->message());
        }
        // Other failures to run are not yt-dlp's verdict on the page.
        if (!refused || (!directReason && !refused->message().contains(QLatin1String("yt-dlp error")))) {
            std::rethrow_exception(extracted.exceptionOrNull());
        }
        if (!directReason) {
            failure = refused->message();
        }
    } else {
        dto = extracted.dataOrNull();
    }
    // The engine's run cannot be stopped midway; an unwanted result is dropped.
    if (options.cancellation && options.cancellation->isCompleted()) {
        throw ProcessCancelledException();
    }
    YtDlpAnalysisFacts facts;
    facts.insert(QStringLiteral("route"), directReason ? QStringLiteral("direct") : QStringLiteral("engine"));
    Caught<YtDlpVideoInfo> read;
    if (failure) {
        read = Caught<YtDlpVideoInfo>::failure(YtDlpException(classifyYtDlpFailure(*failure), *failure));
    } else if (directReason) {
        facts.insert(QStringLiteral("direct_reason"), *directReason);
        appLogger().warning(QStringLiteral("[yt-dlp] The engine could not extract (%1); running yt-dlp directly")
                                .arg(*directReason));
        auto direct = caught(extractInfoDirectly(args, options.cancellation));
        read = co_await std::move(direct);
    } else {
        read = runCatchingSync([&dto] { return YtDlpVideoInfo::fromDto(*dto); });
    }
    if (const std::optional<YtDlpException> classified = errorAs<YtDlpException>(read.exceptionOrNull())) {
        facts.insert(QStringLiteral("error_type"), toString(classified->type()));
    }
    std::optional<YtDlpVideoInfo> info = read.dataOrNull();
    const std::exception_ptr error = read.exceptionOrNull();
    facts.insert(QStringLiteral("succeeded"), info.has_value());
    if (info) {
        facts.insert(QStringLiteral("format_count"), info->formats.size());
        facts.insert(QStringLiteral("is_live"), info->isLive);
        facts.insert(QStringLiteral("live_status"), info->liveStatus.value_or(QString()));
    }
    if (life) {
        m_analysisFacts.record(url, facts);
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if (options.youtubeAttempt) {
        info->youtubeExtractionReceipt = options.youtubeAttempt->receipt();
    }
    co_return std::move(*info);
}

std::optional<YtDlpAnalysisFacts> YtDlpDataSource::takeAnalysisFacts(const QString& url) {
    return m_analysisFacts.take(url);
}

QCoro::Task<YouTubeAttemptPolicy> YtDlpDataSource::resolveYouTubeAttemptPolicy() {
    const Lifetime life(this);
    if (!m_version) {
        co_await initialize();
        if (!life) {
            throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("The download engine was shut down"));
        }
    }
    const QString version = m_version.value_or(QString());
    auto resolving = m_deps.youtubePolicies->policyFor(version);
    if (const std::optional<YouTubeAttemptPolicy> remote = co_await std::move(resolving)) {
        co_return *remote;
    }
    co_return YouTubeAttemptPolicy::builtin(version);
}

std::shared_ptr<YtDlpEventStream> YtDlpDataSource::downloadWithProgress(YtDlpDownloadRequest request) {
    auto stream = std::make_shared<YtDlpEventStream>();
    const qint64 id = request.downloadId;
    if (m_runs.count(id) > 0) {
        stream->push(YtDlpDownloadError{YtDlpException(
            YtDlpErrorType::unknown, QStringLiteral("A yt-dlp run is already active for this download"))});
        stream->close();
        return stream;
    }
    if (!request.platform) {
        request.platform = PlatformDetector::detectPlatform(request.url);
    }
    auto run = std::make_shared<Run>();
    run->downloadId = id;
    // Unique in the engine, which outlives any one data source.
    run->attemptId = QStringLiteral("ytdlp-%1-%2").arg(id).arg(QUuid::createUuid().toString(QUuid::Id128));
    // A cancelled download stays cancelled until its retry is prepared.
    run->cancelled = m_cancelledIds.contains(id);
    m_runs[id] = run;
    const Lifetime life(this);
    stream->setOnCancel([this, life, id] {
        if (life) {
            detach(cancelByDownloadId(id), this);
        }
    });
    detach(runAttempt(stream, std::move(request), run), this);
    return stream;
}

QCoro::Task<> YtDlpDataSource::runAttempt(std::shared_ptr<YtDlpEventStream> stream, YtDlpDownloadRequest request,
                                          std::shared_ptr<Run> run) {
    const Lifetime life(this);
    const qint64 id = request.downloadId;
    AttemptEnd end;
    auto supervising = superviseAttempt(stream, request, run, end);
    const Caught<void> supervised = co_await caught(std::move(supervising));
    std::exception_ptr streamError;
    if (supervised.isFailure()) {
        const std::exception_ptr error = supervised.exceptionOrNull();
        if (const std::optional<YtDlpException> classified = errorAs<YtDlpException>(error)) {
            end.failure = classified;
        } else if (!errorIs<ProcessCancelledException>(error) || !run->cancelled) {
            // The output step stops this way when the download was cancelled.
            streamError = error;
        }
    }
    end.prepared.reset();
    std::optional<YtDlpException>& failure = end.failure;
    bool& discard = end.discard;
    const bool interrupted = end.interrupted;
    if (life && (run->httpRecoveries > 0 || run->chainRecovery > 0)) {
        m_deps.httpRecovery->clear(id);
    }
    if (interrupted) {
        stream->push(YtDlpDownloadInterrupted{});
    } else if (run->cancelled) {
        stream->push(YtDlpDownloadCancelled{});
        discard = !run->preserveWorkspace;
    } else if (run->stopped) {
        stream->push(YtDlpDownloadPaused{});
        discard = false;
    } else if (failure) {
        stream->push(YtDlpDownloadError{*failure});
    }
    if (life && discard && !run->workspace.isEmpty()) {
        co_await m_workspaces.discardTempDownload(id, run->workspace);
    }
    if (life) {
        const auto it = m_runs.find(id);
        if (it != m_runs.end() && it->second == run) {
            m_runs.erase(it);
        }
    }
    stream->close(streamError);
}

QCoro::Task<> YtDlpDataSource::superviseAttempt(std::shared_ptr<YtDlpEventStream> stream,
                                                YtDlpDownloadRequest& request, std::shared_ptr<Run> run,
                                                AttemptEnd& end) {
    const Lifetime life(this);
    const qint64 id = request.downloadId;
    const auto recovery = m_deps.recoveryRecords;
    // Asked after each await: a source gone meanwhile ends the attempt as interrupted.
    const auto interrupted = [&life, &end] {
        end.interrupted = !life;
        return end.interrupted;
    };
    if (!m_ytdlpPath) {
        co_await initialize();
        if (interrupted())
            co_return;
    }
    if (!m_ytdlpPath) {
        throw YtDlpException(YtDlpErrorType::binaryNotFound, QStringLiteral("yt-dlp is not installed"));
    }
    m_workspaces.ensureRoot();
    const auto& existing = request.options.existingTempDir;
    const bool reuse = existing && m_workspaces.belongsTo(id, *existing) && QFileInfo(*existing).isDir() &&
                       !QFileInfo(*existing).isSymLink();
    run->workspace = reuse ? *existing : m_workspaces.createAttemptFolder(id);
    if (request.onWorkspace) {
        auto telling = request.onWorkspace(run->workspace);
        co_await std::move(telling);
        if (interrupted())
            co_return;
    }
    if (!run->cancelled) {
        run->records = recordsAttemptOf(request, run->workspace);
        auto restoring = recovery->attemptStarting(run->records);
        const YtDlpRecoveryResume resume = co_await std::move(restoring);
        if (interrupted())
            co_return;
        applyResume(request, resume, *run);
        auto preparing = prepareRun(request, run);
        end.prepared = co_await std::move(preparing);
        if (interrupted())
            co_return;
    }
    while (end.prepared) {
        auto supervising = superviseProcess(stream, run, end.prepared->arguments, end.prepared->environment);
        const Outcome outcome = co_await std::move(supervising);
        end.prepared.reset();
        if (interrupted() || run->cancelled || run->stopped) {
            co_return;
        }
        if (outcome.exited && outcome.exitCode == 0 && !outcome.streamFailure) {
            end.failure.reset();
            auto finishing = finishSuccess(stream, request, run);
            co_await std::move(finishing);
            if (interrupted())
                co_return;
            end.discard = !request.callerRetiresWorkspace;
            reportSkippedSubtitles(request, outcome.fetchedSubtitles);
            co_return;
        }
        // The tree was stopped for a pause and died meanwhile (killed from
        // outside): the pause still owns the row, and a resume queues it
        // again from the kept workspace.
        if (run->handle && run->handle->isPaused()) {
            run->stopped = true;
            co_return;
        }
        end.failure = failureOf(outcome, *run);
        if (run->records.inChain()) {
            // The chain's next attempt is the caller's: the failure carries what it needs.
            auto recording = recovery->attemptFailed(
                run->records, end.failure->metadata().value(QStringLiteral("partial_bytes")).toLongLong(),
                end.failure->metadata().value(QStringLiteral("looks_like_http_403")).toBool());
            const QVariantMap details = co_await std::move(recording);
            if (interrupted())
                co_return;
            QVariantMap merged = end.failure->metadata();
            merged.insert(details);
            end.failure = YtDlpException(end.failure->type(), end.failure->message(), merged);
            co_return;
        }
        if (!startsHttpRecovery(*end.failure, request, *run)) {
            co_return;
        }
        // The stream locators may have expired: yt-dlp extracts the page again.
        request.options.resolvedMediaInfoJson.reset();
        auto preparing = prepareRun(request, run);
        end.prepared = co_await std::move(preparing);
        if (interrupted())
            co_return;
    }
}

QCoro::Task<std::optional<YtDlpDataSource::PreparedRun>>
YtDlpDataSource::prepareRun(YtDlpDownloadRequest request, std::shared_ptr<Run> run) {
    const Lifetime life(this);
    PreparedRun prepared;
    auto& files = prepared.files;
    files.workspace = run->workspace;
    if (run->records.inChain() && run->records.attempt->transport == YouTubeTransport::hls) {
        files.mediaFolder = QDir(run->workspace).filePath(kHlsFallbackFolder);
        if (!QDir().mkpath(files.mediaFolder)) {
            throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("The HLS fallback has no folder to write into"));
        }
    }
    files.finalPathFile = QDir(run->workspace).filePath(kFinalPathFile);
    QFile::remove(files.finalPathFile);
    files.asTransferred = asTransferredPath(request, run->workspace);
    if (files.asTransferred)
        QFile::remove(*files.asTransferred);
    files.ffmpegPath = m_ffmpegPath;
    files.brand = m_deps.brand;
    auto leasing = leaseCookies(request.url, request.cookiesFile, !isBlank(request.cookiesFromBrowser),
                                request.options.allowCookieSnapshot);
    prepared.cookieLease = co_await std::move(leasing);
    if (!life) {
        co_return std::nullopt;
    }
    if (prepared.cookieLease) {
        files.cookieLease = prepared.cookieLease->path();
    }
    if (const auto config = ytdlpPrivateConfigText(request)) {
        prepared.privateConfig = YtDlpPrivateFile::create(m_workspaces.root(), YtDlpPrivateFile::kConfigPrefix,
                                                          YtDlpPrivateFile::kConfigName, config->toUtf8());
        files.privateConfig = prepared.privateConfig->path();
    }
    if (run->records.inChain() && !request.options.liveFromStart) {
        files.identitySidecar = QDir(run->workspace).filePath(YouTubeDownloadIdentity::sidecarFileName(
            run->records.processAttemptIndex, *run->records.chainId));
    }
    if (!isBlank(request.options.resolvedMediaInfoJson)) {
        files.infoJson = QDir(run->workspace).filePath(kInfoJsonFile);
        writePrivateText(*files.infoJson, *request.options.resolvedMediaInfoJson);
    }
    if (isBlank(request.options.userAgent)) {
        request.options.userAgent = m_deps.userAgents->getRandomUserAgent();
    }
    if (request.options.adaptiveOneShotRequest) {
        auto opening = LoopbackRequestRelay::open(request.options.adaptiveOneShotRequest, relayUpstreamOf(request));
        prepared.relay = co_await std::move(opening);
        if (!life) {
            co_return std::nullopt;
        }
        request.url = prepared.relay->url();
        exemptLoopback(prepared.environment);
    }
    auto plugging = preparePlugins(request, prepared, run);
    co_await std::move(plugging);
    if (!life) {
        co_return std::nullopt;
    }
    prepared.arguments = ytdlpDownloadArguments(request, files);
    co_return std::move(prepared);
}

QCoro::Task<> YtDlpDataSource::preparePlugins(const YtDlpDownloadRequest& request, PreparedRun& prepared,
                                              std::shared_ptr<Run> run) {
    const Lifetime life(this);
    const auto& attempt = request.options.youtubeAttempt;
    if (!attempt) {
        co_return;
    }
    auto preparing =
        prepareYtDlpPlugins(*attempt, request.url, request.options.youtubeGvsPoToken, pluginSources());
    YtDlpPluginUse use = co_await std::move(preparing);
    if (!life) {
        co_return;
    }
    prepared.environment.append(use.environment);
    prepared.webViewPage = std::move(use.webViewPage);
    run->records.usesPoTokenProvider = use.usesPoTokenProvider;
}

YtDlpPluginSources YtDlpDataSource::pluginSources() const {
    return {m_deps.toolsFolder, m_workspaces.root(), m_deps.watchPages};
}

QCoro::Task<YtDlpDataSource::Outcome> YtDlpDataSource::superviseProcess(std::shared_ptr<YtDlpEventStream> stream,
                                                                       std::shared_ptr<Run> run,
                                                                       QStringList arguments,
                                                                       QList<std::pair<QString, QString>> environment) {
    const Lifetime life(this);
    const auto engine = m_deps.engine;
    const auto httpRecovery = m_deps.httpRecovery;
    const QString executable = *m_ytdlpPath;
    auto starting = m_runner->start(arguments, run->attemptId, environment, executable);
    auto handle = co_await std::move(starting);
    run->handle = handle;
    auto events = handle->events();
    Outcome outcome;
    if (run->cancelled || run->stopped) {
        auto cancelling = engine->api().containedProcessCancel(run->attemptId);
        co_await std::move(cancelling);
    }
    try {
        while (true) {
            auto nextEvent = events.next();
            auto event = co_await std::move(nextEvent);
            if (!life) {
                co_await events.cancel();
                co_return outcome;
            }
            if (!event) {
                break;
            }
            if (const auto* exit = std::get_if<bridge::ContainedProcessExit>(&*event)) {
                outcome.exited = true;
                outcome.exitCode = exit->exitCode;
                continue;
            }
            const QString& line = std::get<bridge::ContainedProcessOutput>(*event).text;
            if (const auto languages = fetchedSubtitleLanguagesOfLine(line)) {
                outcome.fetchedSubtitles.append(*languages);
                continue;
            }
            if (isErrorLine(line)) {
                outcome.errorLines.append(line.left(kErrorLineChars));
                if (outcome.errorLines.size() > kKeptErrorLines) {
                    outcome.errorLines.removeFirst();
                }
                continue;
            }
            if (const auto stage = stageOfLine(line)) {
                stream->push(stageUpdate(*stage));
                continue;
            }
            // Progress lines are all tagged; the rest is yt-dlp's narration.
            if (!line.startsWith(QLatin1Char('['))) {
                continue;
            }
            auto parsing = engine->api().ytdlpParseProgress(line.left(kErrorLineChars));
            const auto parsed = co_await std::move(parsing);
            if (parsed) {
                const YtDlpProgress progress = progressOf(*parsed);
                // Real progress again: the recovery did its work.
                if ((run->httpRecoveries > 0 || run->chainRecovery > 0) &&
                    progress.downloadedBytes.value_or(0) > run->bytesBeforeRecovery) {
                    httpRecovery->clear(run->downloadId);
                }
                stream->push(YtDlpProgressUpdate{progress});
            }
        }
    } catch (const bridge::ContainedProcessOutputOverflow& overflow) {
        outcome.streamFailure = overflow.toString();
    }
    co_return outcome;
}

void YtDlpDataSource::reportSkippedSubtitles(const YtDlpDownloadRequest& request, const QStringList& fetched) const {
    if (!request.subtitles.enabled)
        return;
    QStringList requested;
    for (const QString& code : request.subtitles.languages)
        if (FileUtils::isSafeSubtitleLanguageCode(code))
            requested.append(code);
    const QStringList skipped = skippedSubtitleLanguages(requested, fetched);
    if (!skipped.isEmpty())
        m_deps.skippedSubtitles->report(skipped);
}

QCoro::Task<> YtDlpDataSource::finishSuccess(std::shared_ptr<YtDlpEventStream> stream,
                                             const YtDlpDownloadRequest& request, std::shared_ptr<Run> run) {
    const Lifetime life(this);
    if (request.options.skipDownload) {
        auto publishing = publishSidecar(stream, request, run);
        co_await std::move(publishing);
        co_return;
    }
    const QString produced = reportedFinalPath(QDir(run->workspace).filePath(kFinalPathFile));
    if (produced.isEmpty()) {
        throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("yt-dlp finished without an output file"));
    }
    if (!isInsideFolder(produced, run->workspace)) {
        throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("yt-dlp reported an output outside its workspace"));
    }
    run->releasedNetwork = true;
    YtDlpProgress starting;
    starting.percent = 100;
    starting.status = YtDlpDownloadStatus::finished;
    starting.startsAppOutput = true;
    stream->push(YtDlpProgressUpdate{starting});
    const bool usedHlsFallback =
        run->records.inChain() && run->records.attempt->transport == YouTubeTransport::hls;
    const bool youtube = request.platform == VideoPlatform::youtube;
    const QString saveFolder = request.outputFolder;
    const WorkspacePublication where{run->workspace, saveFolder, run->downloadId, usedHlsFallback};
    MediaOutputHandoff handoff = handoffFor(run->downloadId, run->workspace, runPublisher(where, youtube));
    handoff.watcher = std::make_shared<RunOutputWatcher>(run, stream);
    handoff.expectedSeconds = wholeMediaSeconds(request);
    handoff.asTransferred = asTransferredPath(request, run->workspace);
    auto making = makeOutput(produced, mediaOutputRequestFor(request.options), saveFolder, std::move(handoff));
    const MediaDelivery published = co_await std::move(making);
    if (!life) {
        co_return;
    }
    YtDlpDownloadComplete complete;
    complete.outputPath = published.path;
    complete.hasVerifiedMediaCheckpoint = published.verifiedCheckpoint;
    complete.usedHlsFallback = usedHlsFallback;
    if (run->records.inChain()) {
        const auto recovery = m_deps.recoveryRecords;
        auto reading = recovery->selectedFormats(run->records);
        complete.youtubeSelectedFormatIdentity = co_await std::move(reading);
        complete.youtubeEngineRevision = youtubeEngineRevision(run->records.usesPoTokenProvider, run->records.ytdlpVersion);
    }
    stream->push(complete);
}

QCoro::Task<> YtDlpDataSource::publishSidecar(std::shared_ptr<YtDlpEventStream> stream,
                                              const YtDlpDownloadRequest& request, std::shared_ptr<Run> run) {
    const QString written = writtenSidecar(run->workspace, request.subtitles.format);
    if (written.isEmpty()) {
        throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("yt-dlp wrote no subtitle file"));
    }
    run->releasedNetwork = true;
    auto publishing = publishedForYtDlp(publishIntoSaveFolder(written, request.outputFolder));
    YtDlpDownloadComplete complete;
    complete.outputPath = co_await std::move(publishing);
    stream->push(complete);
}

MediaOutputHandoff YtDlpDataSource::handoffFor(qint64 downloadId, QString workspace,
                                               std::shared_ptr<MediaOutputPublisher> publisher) const {
    MediaOutputHandoff handoff;
    if (m_ffmpegPath) {
        handoff.ffmpegPath = *m_ffmpegPath;
        handoff.ffprobePath = QFileInfo(*m_ffmpegPath).dir().filePath(ffprobeExecutableName());
    }
    handoff.ytdlpPath = m_ytdlpPath;
    handoff.environment = m_deps.mediaOutput;
    handoff.admissionGate = m_deps.admissionGate;
    handoff.downloadId = downloadId;
    handoff.workspace = std::move(workspace);
    handoff.publisher = std::move(publisher);
    return handoff;
}

QCoro::Task<MediaDelivery> YtDlpDataSource::makeOutput(QString produced, MediaOutputRequest output,
                                                       QString saveFolder, MediaOutputHandoff handoff) {
    if (!m_ffmpegPath) {
        appLogger().warning(QStringLiteral("[yt-dlp] FFmpeg is missing; the output is published as yt-dlp left it"));
        auto publishing = publishedForYtDlp(handoff.publisher->publish(produced, QFileInfo(produced).fileName()));
        MediaDelivery unverified;
        unverified.path = co_await std::move(publishing);
        co_return unverified;
    }
    auto delivering = deliverFinishedOutput(std::move(handoff), produced, std::move(output), saveFolder);
    const Caught<MediaDelivery> delivered = co_await caught(std::move(delivering));
    const std::exception_ptr error = asYtDlpPublicationFailure(delivered.exceptionOrNull());
    // Cancellation, a closed admission and yt-dlp's own errors (a failed
    // publication is one) pass as they are; any other error is a failed
    // post-processing step.
    if (error && errorIs<std::exception>(error) && !errorIs<ProcessCancelledException>(error)
        && !errorIs<ProcessWorkAdmissionClosed>(error) && !errorIs<YtDlpException>(error)) {
        throw YtDlpException(YtDlpErrorType::postProcessingFailed, errorText(error));
    }
    if (error) {
        std::rethrow_exception(error);
    }
    co_return delivered.dataOrThrow();
}

YtDlpException YtDlpDataSource::failureOf(const Outcome& outcome, const Run& run) const {
    QString line;
    if (outcome.streamFailure) {
        line = *outcome.streamFailure;
    } else if (!outcome.errorLines.isEmpty()) {
        line = outcome.errorLines.last();
    } else if (outcome.exitCode) {
        line = QStringLiteral("yt-dlp exited with code %1").arg(*outcome.exitCode);
    } else {
        line = QStringLiteral("yt-dlp ended without an exit code");
    }
    const QString joined = outcome.errorLines.join(QLatin1Char('\n'));
    const auto type = classifyYtDlpFailure(joined.isEmpty() ? line : joined);
    QString message = line;
    if (message.startsWith(QLatin1String("ERROR:"))) {
        message = message.mid(6).trimmed();
    }
    QVariantMap metadata;
    metadata.insert(QStringLiteral("partial_bytes"), YtDlpWorkspaces::partialBytesInDirectory(run.workspace));
    metadata.insert(QStringLiteral("looks_like_http_403"), joined.contains(QLatin1String("HTTP Error 403")));
    metadata.insert(QStringLiteral("yt_dlp_version"), m_version.value_or(QString()));
    if (run.httpRecoveries > 0) {
        metadata.insert(QStringLiteral("youtube_http_recovery_handled"), true);
    }
    return YtDlpException(type, message, metadata);
}

YtDlpRecoveryAttempt YtDlpDataSource::recordsAttemptOf(const YtDlpDownloadRequest& request,
                                                       const QString& workspace) const {
    YtDlpRecoveryAttempt attempt;
    attempt.downloadId = request.downloadId;
    attempt.workspace = workspace;
    attempt.saveFolder = request.outputFolder;
    attempt.ytdlpVersion = m_version;
    const auto& o = request.options;
    if (o.youtubeAttempt && o.youtubeRecoveryChainId && isValidRecoveryChainId(*o.youtubeRecoveryChainId) &&
        o.youtubeProcessAttemptIndex >= 0) {
        attempt.attempt = o.youtubeAttempt;
        attempt.chainId = o.youtubeRecoveryChainId;
        attempt.processAttemptIndex = o.youtubeProcessAttemptIndex;
    }
    return attempt;
}

void YtDlpDataSource::applyResume(YtDlpDownloadRequest& request, const YtDlpRecoveryResume& resume, Run& run) {
    auto& o = request.options;
    if (run.records.inChain() && run.records.attempt->transport == YouTubeTransport::hls) {
        const bool lower = run.records.attempt->allowLowerHlsQuality;
        if (!lower && !o.targetVideoHeight && !o.maxVideoHeight && !resume.retainedHeight) {
            throw YtDlpException(YtDlpErrorType::formatNotAvailable,
                                 QStringLiteral("The HLS fallback needs an exact height, and none is known."));
        }
        const auto height = [](std::optional<int> h) { return h ? std::optional<qint64>(*h) : std::nullopt; };
        o.format = YouTubeAttemptPolicy::hlsFormatSelector(lower, o.extractAudio, height(o.targetVideoHeight),
                                                           height(resume.retainedHeight), height(o.maxVideoHeight));
        o.sortOptions.reset();
    } else if (resume.exactFormat) {
        o.format = resume.exactFormat;
    }
    if (resume.httpRecovery > 0) {
        run.chainRecovery = resume.httpRecovery;
        run.bytesBeforeRecovery = YtDlpWorkspaces::partialBytesInDirectory(run.workspace);
        m_deps.httpRecovery->set(run.downloadId, resume.httpRecovery);
    }
}

bool YtDlpDataSource::startsHttpRecovery(const YtDlpException& failure, const YtDlpDownloadRequest& request,
                                         Run& run) {
    const qint64 partial = failure.metadata().value(QStringLiteral("partial_bytes")).toLongLong();
    if (run.httpRecoveries >= kMaxYouTubeHttpRecoveries || partial < 1 ||
        !failure.metadata().value(QStringLiteral("looks_like_http_403")).toBool() ||
        request.platform != VideoPlatform::youtube) {
        return false;
    }
    ++run.httpRecoveries;
    run.bytesBeforeRecovery = partial;
    appLogger().warning(QStringLiteral("[yt-dlp] YouTube transfer received HTTP 403 after %1 bytes; recovery %2/%3")
                            .arg(partial)
                            .arg(run.httpRecoveries)
                            .arg(kMaxYouTubeHttpRecoveries));
    m_deps.httpRecovery->set(run.downloadId, run.httpRecoveries);
    return true;
}

void YtDlpDataSource::emitYouTubeAttemptOutcome(const YouTubeAttemptOutcome& outcome) const {
    if (!isRecordableOutcome(outcome)) {
        return;
    }
    m_deps.usageEvents->track(QStringLiteral("youtube_attempt_outcome"), outcomeProperties(outcome));
}

void YtDlpDataSource::emitYouTubeAttemptOutcome(const YouTubeAttempt& attempt, bool succeeded,
                                                std::optional<DownloadErrorCode> errorCode,
                                                std::optional<qint64> durationMs,
                                                const QVariantMap& analysis) {
    YouTubeAttemptOutcome outcome;
    outcome.attempt = extractionAttemptProperties(attempt);
    outcome.success = succeeded;
    outcome.errorCode = errorCode;
    outcome.durationMs = durationMs;
    outcome.analysis = analysis;
    emitYouTubeAttemptOutcome(outcome);
}

QCoro::Task<std::unique_ptr<YtDlpPrivateFile>>
YtDlpDataSource::leaseCookies(QString url, std::optional<QString> cookiesFile, bool fromBrowser, bool allowSnapshot) {
    const Lifetime life(this);
    QByteArray text;
    if (!isBlank(cookiesFile)) {
        text = readCookieFile(*cookiesFile);
    } else if (!fromBrowser && allowSnapshot && m_deps.inAppCookies) {
        auto asking = m_deps.inAppCookies->textFor(url);
        const auto snapshot = co_await std::move(asking);
        if (!life || !snapshot || snapshot->trimmed().isEmpty()) {
            co_return std::unique_ptr<YtDlpPrivateFile>();
        }
        text = snapshot->toUtf8();
    } else {
        co_return std::unique_ptr<YtDlpPrivateFile>();
    }
    m_workspaces.ensureRoot();
    co_return YtDlpPrivateFile::create(m_workspaces.root(), YtDlpPrivateFile::kCookiesPrefix,
                                       YtDlpPrivateFile::kCookiesName, text);
}

std::shared_ptr<YtDlpDataSource::Run> YtDlpDataSource::runOf(qint64 downloadId) const {
    const auto it = m_runs.find(downloadId);
    return it == m_runs.end() ? nullptr : it->second;
}

QCoro::Task<bool> YtDlpDataSource::cancelByDownloadId(qint64 downloadId, bool preserveWorkspace) {
    const Lifetime life(this);
    m_cancelledIds.insert(downloadId);
    if (const auto native = m_deps.nativeYouTube) {
        auto cancelling = native->cancelByDownloadId(downloadId);
        if (co_await std::move(cancelling)) {
            co_return true;
        }
        if (!life) {
            co_return false;
        }
    }
    const auto run = runOf(downloadId);
    if (!run) {
        co_return false;
    }
    run->cancelled = true;
    run->preserveWorkspace = preserveWorkspace;
    if (const auto output = run->output) {
        auto stopping = output->cancel();
        co_await std::move(stopping);
    }
    if (run->handle) {
        const auto handle = run->handle;
        auto cancelling = handle->cancelAndWait([] {});
        co_await std::move(cancelling);
    }
    co_return true;
}

bool YtDlpDataSource::canStopForRestart(qint64 downloadId) const {
    const auto run = runOf(downloadId);
    return run && run->handle && !run->handle->isTerminal() &&
           !(m_deps.nativeYouTube && m_deps.nativeYouTube->ownsAttempt(downloadId));
}

QCoro::Task<bool> YtDlpDataSource::pauseNativeYouTubeByDownloadId(qint64 downloadId) {
    const auto native = m_deps.nativeYouTube;
    if (!native) {
        co_return false;
    }
    co_return co_await native->pauseByDownloadId(downloadId);
}

QCoro::Task<bool> YtDlpDataSource::resumeNativeYouTubeByDownloadId(qint64 downloadId) {
    const auto native = m_deps.nativeYouTube;
    if (!native) {
        co_return false;
    }
    co_return co_await native->resumeByDownloadId(downloadId);
}

QCoro::Task<int> YtDlpDataSource::activeNativeYouTubeDownloads() {
    const auto native = m_deps.nativeYouTube;
    if (!native) {
        co_return 0;
    }
    co_return co_await native->activeCount();
}

QCoro::Task<bool> YtDlpDataSource::shutdownNativeYouTube() {
    const auto native = m_deps.nativeYouTube;
    if (!native) {
        co_return true;
    }
    co_return co_await native->shutdown();
}

QCoro::Task<bool> YtDlpDataSource::stopForRestartByDownloadId(qint64 downloadId) {
    const auto run = runOf(downloadId);
    if (!run || !run->handle) {
        co_return false;
    }
    run->stopped = true;
    const auto handle = run->handle;
    auto cancelling = handle->cancelAndWait([] {});
    co_return co_await std::move(cancelling);
}

QCoro::Task<bool> YtDlpDataSource::pauseByDownloadId(qint64 downloadId) {
    const auto run = runOf(downloadId);
    if (!run || !run->handle) {
        co_return false;
    }
    const auto handle = run->handle;
    auto pausing = handle->pause();
    co_return co_await std::move(pausing);
}

QCoro::Task<bool> YtDlpDataSource::resumeByDownloadId(qint64 downloadId) {
    const auto run = runOf(downloadId);
    if (!run || !run->handle) {
        co_return false;
    }
    const auto handle = run->handle;
    auto resuming = handle->resume();
    co_return co_await std::move(resuming);
}

bool YtDlpDataSource::prepareRetryAfterCancellation(qint64 downloadId) {
    if (ownsDownloadWork(downloadId)) {
        return false;
    }
    m_cancelledIds.remove(downloadId);
    return true;
}

bool YtDlpDataSource::ownsDownloadWork(qint64 downloadId) const {
    return m_runs.count(downloadId) > 0 || m_finalizing.contains(downloadId);
}

bool YtDlpDataSource::isAwaitingMediaOutputSlot(qint64 downloadId) const {
    return runOf(downloadId) && m_deps.admissionGate && m_deps.admissionGate->hasQueuedOutput(downloadId);
}

bool YtDlpDataSource::hasReleasedNetworkSlot(qint64 downloadId) const {
    const auto run = runOf(downloadId);
    return run && run->releasedNetwork;
}

bool YtDlpDataSource::shouldUseHttpChunkingForUrl(const QString& url) const {
    return ytdlpUsesHttpChunking(url);
}

} // namespace korvel
