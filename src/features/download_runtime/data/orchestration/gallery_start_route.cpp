/*
 * Turns a start request into a stored gallery-dl row and, unless the row is left queued, a running
 * download. The plan is built first because the row's extension, its audio label and its saved
 * JSON are taken from it. The row is then created, passed to the launch step for admission and
 * finally handed to the gallery control. Exceptions from these steps end in one catching wrapper,
 * so callers receive a failed result instead.
 */
#include "features/download_runtime/data/orchestration/gallery_start_route.h"

#include "core/errors/result.h"
#include "core/utils/url/video_platform.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/extraction/domain/extraction/gallery_download_plan.h"
#include "features/ytdlp/domain/ytdlp_format_planning.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "features/download_runtime/data/orchestration/requested_row.h"

namespace korvel {

namespace {

// The first match wins: the requested output's container, then the audio format, then a default
// for the media type. A video request whose plan has audio format "mp3" and no output request
// therefore gets "mp3", not "mp4".
QString extensionFor(const GalleryDownloadPlan& plan, MediaType type) {
    if (plan.outputRequest)
        return plan.outputRequest->container;
    if (plan.audioFormat)
        return *plan.audioFormat;
    switch (type) {
    case MediaType::video:
        return QStringLiteral("mp4");
    case MediaType::audio:
        return QStringLiteral("m4a");
    case MediaType::image:
        return QStringLiteral("jpg");
    case MediaType::subtitle:
        break;
    }
    return QStringLiteral("vtt");
}

// Overrides the generic requested row with the values that depend on the plan. The serialized plan
// must be the same one that named the file, or row and plan would disagree.
NewDownload requestRow(const StartDownloadRequest& request, const GalleryDownloadPlan& plan) {
    const std::optional<QString> audioFormat = plan.audioFormat;
    NewDownload row = requestedRow(request);
    row.filename = plan.outputFilename + QLatin1Char('.') + extensionFor(plan, request.quality.mediaType);
    row.downloadMethod = DownloadMethod::galleryDl;
    row.qualityLabel = audioFormat ? GalleryStartRoute::audioQualityLabel(*audioFormat, plan.audioBitrateKbps)
                                   : request.quality.qualityText;
    row.executionPlanJson = plan.toJsonString();
    return row;
}

} // namespace

// The services are copied before they are moved, so m_services has to stay declared ahead of
// m_launch: members initialize in declaration order.
GalleryStartRoute::GalleryStartRoute(YtDlpRunServices services, std::shared_ptr<GalleryDownloadControl> gallery)
    : m_services(services)
    , m_launch(std::move(services))
    , m_gallery(std::move(gallery)) {}

// A format that cannot be normalized is shown as given, in upper case. "MP3" with 192 gives "MP3
// 192kbps"; a missing, zero or negative bitrate gives "MP3".
QString GalleryStartRoute::audioQualityLabel(const QString& format, std::optional<int> bitrateKbps) {
    const QString shown = YtdlpFormatPlanning::normalizeAudioOutputFormat(format).value_or(format).toUpper();
    if (bitrateKbps && *bitrateKbps >= 1)
        return shown + QStringLiteral(" %1kbps").arg(*bitrateKbps);
    return shown;
}

QCoro::Task<Result<DownloadEntity>> GalleryStartRoute::call(StartDownloadRequest request, CookieBrowserChoice cookies) {
    m_services.write(LogLevel::info, QStringLiteral("[gallery-dl] Starting media download..."));
    // Two kinds of failure meet here: a failed result returned by the steps passes through
    // unchanged, while a thrown exception is logged and wrapped below.
    const Caught<Result<DownloadEntity>> started = co_await caught(createAndStart(std::move(request), std::move(cookies)));
    if (started.isSuccess())
        co_return started.dataOrThrow();
    const std::exception_ptr failure = started.exceptionOrNull();
    m_services.write(LogLevel::error, QStringLiteral("❌ [gallery-dl] Download failed: ") + errorText(failure));
    co_return Result<DownloadEntity>::failure(
        AppException::download(QStringLiteral("Gallery download failed: ") +
                               AppExceptionX::readableMessage(failure, m_services.tr())));
}

QCoro::Task<Result<DownloadEntity>> GalleryStartRoute::createAndStart(StartDownloadRequest request,
                                                                      CookieBrowserChoice cookies) {
    const MediaType type = request.quality.mediaType;
    const auto audioFormat = resolveGalleryAudioFormat(request.audioOutputFormat, request.quality.encryptedUrl,
                                                       type == MediaType::image || type == MediaType::subtitle);
    const GalleryDownloadPlan plan = GalleryDownloadPlan::forNewDownload(request, audioFormat);
    auto creating = m_services.repository->createDownload(requestRow(request, plan));
    const Result<DownloadEntity> created = co_await std::move(creating);
    if (created.isFailure())
        co_return created;
    auto admitting = m_launch.prepareNewDownload(created.dataOrThrow(), false, request.startQueued);
    const Result<DownloadEntity> admitted = co_await std::move(admitting);
    // A queued row is a success that ends here, without starting the engine.
    if (admitted.isFailure() || admitted.dataOrThrow().status == DownloadStatus::queued)
        co_return admitted;
    // The lease travels with the cookies file path into the start.
    auto starting = m_gallery->start(admitted.dataOrThrow(), request.cookiesFile, cookies.browser,
                                     request.downloadOptions.proxyUrl, request.cookiesFileLease);
    co_await std::move(starting);
    co_return created;
}

} // namespace korvel
