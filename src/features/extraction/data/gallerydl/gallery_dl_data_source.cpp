/*
 * Lists the media behind a URL by running gallery-dl and turns its output into a GalleryDlInfo. A
 * call enters through extractInfo and goes on in extractInfoImpl, which finds the program, builds
 * arguments and environment, runs the process, and either remembers the parsed result or starts
 * again with a redirect's URL. The remembered results sit in m_resolved, where the single-item and
 * batch downloads of the same class look for their items. Its coroutines take shared_from_this(),
 * so the object must be owned by a shared_ptr and then stays alive while they are suspended.
 */
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/url/platform_detector.h"
#include "features/extraction/data/gallerydl/gallery_dl_errors.h"
#include "features/extraction/data/gallerydl/gallery_dl_output_parser.h"
#include "features/extraction/data/gallerydl/gallery_dl_proxy_config.h"
#include "features/extraction/data/gallerydl/gallery_audio_extraction.h"
#include "features/extraction/data/gallerydl/gallery_direct_transfer.h"
#include "features/extraction/data/gallerydl/gallery_resolved_infos.h"

#include <QFileInfo>

namespace korvel {

namespace {
// Stands in for the plain timeout message when a TikTok photo URL was tried without cookies.
const QString kTikTokSession = QStringLiteral("TikTok photo access requires a signed-in session — open TikTok and "
                                              "sign in, then retry.");

// The media gallery-dl lists, read from a run; a failed run throws its
// typed error, a queued page its redirect.
QCoro::Task<GalleryDlInfo> parsedExtraction(QCoro::Task<ProcessResult> running, QString url,
                                            std::optional<QString> proxyUrl, bool photoWithoutCookies)
{
    // The process is awaited in here so that a failed start, a timeout and a parse error all leave
    // through one task, which extractInfoImpl catches in one place.
    const ProcessResult result = co_await std::move(running);
    if (result.exitCode != 0) {
        // Redaction comes before both uses, so the proxy's credentials reach neither the log nor
        // the error's text.
        const QString stderrText = GalleryDlProxyConfig::redactCredentials(result.stderrText.trimmed(), proxyUrl);
        appLogger().error(QStringLiteral("[gallery-dl] Exit code: %1, stderr: %2").arg(result.exitCode).arg(stderrText));
        throw GalleryDlErrors::parseError(stderrText, photoWithoutCookies);
    }
    const QString output = result.stdoutText.trimmed();
    // Exit code 0 with blank output is reported as noResults and does not reach the JSON parser.
    if (output.isEmpty())
        throw GalleryDlException(GalleryDlErrorType::noResults, QStringLiteral("No content found at this URL"));
    co_return GalleryDlOutputParser::parse(url, output.toUtf8());
}
} // namespace

// m_options is declared first in the class and so is initialised first; the clock must be read
// from it, because the options parameter has been moved from by then.
GalleryDlDataSource::GalleryDlDataSource(Options options)
    : m_options(std::move(options))
    , m_resolved(std::make_shared<GalleryResolvedInfos>(m_options.clock ? m_options.clock
                                                                          : std::make_shared<SystemClock>()))
    , m_transfers(std::make_shared<GalleryTransferRegistry>())
    , m_audioRecoveries(std::make_shared<GalleryAudioRecoveries>())
{
}

void GalleryDlDataSource::rememberResolvedInfo(const QString& url, const GalleryDlInfo& info,
                                               const std::optional<QString>& proxyUrl)
{
    // The proxy is part of what is stored: the download routes ask m_resolved with the URL and the
    // proxy together.
    m_resolved->remember(url, info, proxyUrl);
}

QCoro::Task<> GalleryDlDataSource::initialize()
{
    // Only a path that was found ends the search for good. After a lookup without a result the
    // next call asks again, so a gallery-dl installed in the meantime is picked up.
    if (m_pathLookedUp && m_galleryDlPath)
        co_return;
    auto self = shared_from_this();
    std::optional<QString> path;
    // Without a lookup function the path stays empty, isAvailable answers false and an extraction
    // throws binaryNotFound.
    if (m_options.binaryPath) {
        auto lookup = m_options.binaryPath();
        path = co_await std::move(lookup);
    }
    m_galleryDlPath = std::move(path);
    m_pathLookedUp = true;
}

QCoro::Task<bool> GalleryDlDataSource::isAvailable()
{
    auto self = shared_from_this();
    co_await initialize();
    co_return m_galleryDlPath.has_value();
}

ProcessEnvironment GalleryDlDataSource::buildEnvironment(const std::optional<QString>& ffmpegPath)
{
    ProcessEnvironment environment;
    // Both variables make Python write UTF-8 to its pipes whatever the locale is, so names outside
    // ASCII arrive intact.
    environment.insert(QStringLiteral("PYTHONUTF8"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    if (ffmpegPath) {
        // The folder of the given ffmpeg goes in front of the inherited PATH and so wins over
        // another ffmpeg there: /opt/tools/ffmpeg gives /opt/tools:<PATH>.
        environment.insert(QStringLiteral("PATH"), QFileInfo(*ffmpegPath).absolutePath() + QLatin1Char(':')
                                                       + qEnvironmentVariable("PATH"));
    }
    return environment;
}

QStringList GalleryDlDataSource::cookieArguments(const std::optional<QString>& cookiesFile,
                                                 const std::optional<QString>& cookiesFromBrowser)
{
    // A cookie file wins over a browser, and the two are not passed together. Blank text counts as
    // absent, and an empty list tells extractInfoImpl that the run has no cookies.
    const QString file = cookiesFile.value_or(QString()).trimmed();
    if (!file.isEmpty())
        return {QStringLiteral("--cookies"), file};
    const QString browser = cookiesFromBrowser.value_or(QString()).trimmed();
    if (!browser.isEmpty())
        return {QStringLiteral("--cookies-from-browser"), browser};
    return {};
}

QStringList GalleryDlDataSource::extractionArguments(const QString& url, const QStringList& cookieArguments)
{
    QStringList arguments{QStringLiteral("--dump-json"), QStringLiteral("--no-download")};
    arguments += cookieArguments;
    // downloadArguments sets the same option for these URLs, so listing and downloading present
    // the same user agent.
    if (PlatformDetector::isTikTokPhotoUrl(url))
        arguments += QStringList{QStringLiteral("-o"), QStringLiteral("extractor.tiktok.user-agent=chrome")};
    // The URL is the last argument; "--" keeps a text that starts with "-" from reading as an option.
    arguments += QStringList{QStringLiteral("--"), url};
    return arguments;
}

QCoro::Task<GalleryDlInfo> GalleryDlDataSource::extractInfo(QString url, std::optional<QString> cookiesFile,
                                                            std::optional<QString> cookiesFromBrowser,
                                                            std::optional<QString> proxyUrl,
                                                            std::shared_ptr<ProcessCancellation> cancellation)
{
    auto self = shared_from_this();
    // The count of followed redirects starts at 0 here; callers cannot set it.
    auto extraction = extractInfoImpl(url, cookiesFile, cookiesFromBrowser, proxyUrl, cancellation, 0);
    co_return co_await std::move(extraction);
}

QCoro::Task<GalleryDlInfo> GalleryDlDataSource::extractInfoImpl(QString url, std::optional<QString> cookiesFile,
                                                                std::optional<QString> cookiesFromBrowser,
                                                                std::optional<QString> proxyUrl,
                                                                std::shared_ptr<ProcessCancellation> cancellation,
                                                                int depth)
{
    auto self = shared_from_this();
    co_await initialize();
    if (!m_galleryDlPath)
        throw GalleryDlException(GalleryDlErrorType::binaryNotFound, QStringLiteral("gallery-dl binary not found"));
    // Held until this call returns, thus beyond the run whose arguments refer to the configuration
    // file.
    const std::unique_ptr<SensitiveGalleryDlConfig> config =
        GalleryDlProxyConfig::write(proxyUrl, m_options.privateFolder);
    QStringList arguments = GalleryDlProxyConfig::arguments(config.get());
    const QStringList cookies = cookieArguments(cookiesFile, cookiesFromBrowser);
    arguments += extractionArguments(url, cookies);
    // This flag picks the shorter limit, steers how standard error is read, and turns a timeout
    // into a request to sign in.
    const bool photoWithoutCookies = PlatformDetector::isTikTokPhotoUrl(url) && cookies.isEmpty();
    const auto limit = photoWithoutCookies ? m_options.tiktokPhotoTimeLimit : m_options.extractionTimeLimit;

    ProcessTimeoutRunOptions options;
    options.cancellation = cancellation;
    options.environment = buildEnvironment(std::nullopt);
    auto running = ProcessHelper::runDirectWithTimeout(*m_galleryDlPath, arguments, limit, options);
    auto parsing = parsedExtraction(std::move(running), url, proxyUrl, photoWithoutCookies);
    // The failure is kept as a value because co_await is not allowed inside a catch handler, and
    // following a redirect has to await another run.
    const Caught<GalleryDlInfo> parsed = co_await caught(std::move(parsing));
    if (parsed.isSuccess()) {
        GalleryDlInfo info = parsed.dataOrThrow();
        rememberResolvedInfo(url, info, proxyUrl);
        co_return info;
    }
    // A redirect arrives as an exception too, so it has to be told apart before anything is
    // treated as a failure.
    const std::optional<GalleryDlQueueRedirect> redirect = errorAs<GalleryDlQueueRedirect>(parsed.exceptionOrNull());
    if (!redirect) {
        // Built in advance and handed to runFailure as the error for a timeout. A limit of 60,000
        // ms reads "Extraction timed out (60s)"; fractions of a second are cut off.
        const GalleryDlException timedOut =
            photoWithoutCookies ? GalleryDlException(GalleryDlErrorType::loginRequired, kTikTokSession)
                                : GalleryDlException(GalleryDlErrorType::timeout,
                                                     QStringLiteral("Extraction timed out (%1s)")
                                                         .arg(std::chrono::duration_cast<std::chrono::seconds>(limit)
                                                                  .count()));
        std::rethrow_exception(GalleryDlErrors::runFailure(parsed.exceptionOrNull(), timedOut,
                                                           QStringLiteral("Extraction failed: "), proxyUrl));
    }
    // Bounds the recursion at three runs: depths 0, 1 and 2 each start gallery-dl, and a redirect
    // found at depth 2 ends here, which also stops pages that point at each other.
    if (depth >= 2) {
        throw GalleryDlException(GalleryDlErrorType::noResults,
                                 QStringLiteral("Too many redirects — could not resolve content URL"));
    }
    auto next = extractInfoImpl(redirect->url(), cookiesFile, cookiesFromBrowser, proxyUrl, cancellation, depth + 1);
    co_return co_await std::move(next);
}

QCoro::Task<GalleryDlInfo> GalleryDlDataSource::resolveTikTokInfo(QString url, std::optional<QString> proxyUrl)
{
    auto self = shared_from_this();
    // Photo posts, other sites and a missing refresher are refused with an exception;
    // refreshResolvedItem and refreshResolvedTikTokItem catch it and go on without a result.
    if (!isTikTokUrl(url) || PlatformDetector::isTikTokPhotoUrl(url) || !m_options.tiktokInfoRefresher)
        throw GalleryDlException(GalleryDlErrorType::unsupportedUrl,
                                 QStringLiteral("TikWM receipt resolver is not available"));
    auto refreshing = m_options.tiktokInfoRefresher(url, proxyUrl);
    GalleryDlInfo info = co_await std::move(refreshing);
    // Stored under the URL that was asked for, so the next item of the same post can be found
    // without another refresh.
    rememberResolvedInfo(url, info, proxyUrl);
    co_return info;
}

} // namespace korvel
