#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/data/gallerydl/gallery_dl_errors.h"
#include "features/extraction/data/gallerydl/gallery_dl_proxy_config.h"
#include "features/extraction/data/gallerydl/instagram_profile.h"

#include <stdexcept>

namespace korvel {

namespace {
// One page of a profile, read from a run; a failed run throws its typed error.
QCoro::Task<InstagramProfilePage> profilePageOf(QCoro::Task<ProcessResult> running, QString collection,
                                                std::optional<QString> proxyUrl)
{
    const ProcessResult result = co_await std::move(running);
    if (result.exitCode != 0) {
        const QString stderrText = GalleryDlProxyConfig::redactCredentials(result.stderrText.trimmed(), proxyUrl);
        appLogger().error(QStringLiteral("[gallery-dl] Instagram profile exit code: %1, stderr: %2")
                              .arg(result.exitCode)
                              .arg(stderrText));
        throw GalleryDlErrors::parseError(stderrText);
    }
    const QString output = result.stdoutText.trimmed();
    if (output.isEmpty())
        co_return InstagramProfile::emptyPage(collection);
    co_return InstagramProfile::parseOutput(collection, output.toUtf8());
}
} // namespace

QCoro::Task<InstagramProfilePage> GalleryDlDataSource::extractInstagramProfilePage(
    QString url, std::optional<QString> cookiesFile, std::optional<QString> cookiesFromBrowser, int startIndex,
    int endIndex, std::optional<QString> proxyUrl, std::shared_ptr<ProcessCancellation> cancellation)
{
    auto self = shared_from_this();
    co_await initialize();
    if (!m_galleryDlPath)
        throw GalleryDlException(GalleryDlErrorType::binaryNotFound, QStringLiteral("gallery-dl binary not found"));
    const QString range = QStringLiteral("%1-%2").arg(startIndex).arg(endIndex);
    if (startIndex < 1 || endIndex < startIndex) {
        throw std::invalid_argument(
            ("Invalid argument (range): Instagram profile range must be 1-based and bounded: " + range).toStdString());
    }
    const auto collection = InstagramProfile::collectionUrl(url);
    if (!collection)
        throw GalleryDlException(GalleryDlErrorType::unsupportedUrl, QStringLiteral("URL is not an Instagram profile"));
    const std::unique_ptr<SensitiveGalleryDlConfig> config =
        GalleryDlProxyConfig::write(proxyUrl, m_options.privateFolder);
    QStringList arguments = GalleryDlProxyConfig::arguments(config.get());
    arguments += QStringList{QStringLiteral("--dump-json"), QStringLiteral("--no-download"),
                             QStringLiteral("--post-range"), range, QStringLiteral("--child-range"),
                             QStringLiteral("1-1")};
    arguments += cookieArguments(cookiesFile, cookiesFromBrowser);
    // "--" keeps the URL from ever reading as an option.
    arguments += QStringList{QStringLiteral("--"), *collection};
    appLogger().info(QStringLiteral("[gallery-dl] Extracting Instagram profile page: %1 (posts %2)").arg(*collection, range));

    ProcessTimeoutRunOptions options;
    options.cancellation = cancellation;
    options.environment = buildEnvironment(std::nullopt);
    auto running = ProcessHelper::runDirectWithTimeout(*m_galleryDlPath, arguments,
                                                       m_options.instagramProfileTimeLimit, options);
    auto reading = profilePageOf(std::move(running), *collection, proxyUrl);
    const Caught<InstagramProfilePage> page = co_await caught(std::move(reading));
    if (page.isSuccess())
        co_return page.dataOrThrow();
    std::rethrow_exception(GalleryDlErrors::runFailure(
        page.exceptionOrNull(),
        GalleryDlException(GalleryDlErrorType::timeout, QStringLiteral("Instagram profile extraction timed out")),
        QStringLiteral("Instagram profile extraction failed: "), proxyUrl));
}

} // namespace korvel
