/*
 * Builds the download thumbnail service and couples it to the downloads' transition effects. The
 * decorator passes each transition on to the effects it wraps; for orphaned and wanted thumbnails
 * it also sets the service to work. The service gets its folder and its database write as
 * functions, so it needs to know neither the path service nor the data source.
 */
#include "features/downloads/presentation/download_thumbnail_providers.h"

#include "core/binaries/tool_providers.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/thumbnails/download_thumbnail_service.h"
#include "features/ytdlp/data/ytdlp/ytdlp_collaborators.h"
#include "core/utils/async/detach.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"
#include "core/network/shared_http_client.h"

#include <QDir>

namespace korvel {

namespace {
// Wraps the inner effects without changing what they are told, so a transition added to
// DownloadTransitionEffects needs a forwarding method here as well. Both pointers are used
// unchecked and must not be null.
class ThumbnailingTransitionEffects final : public DownloadTransitionEffects {
public:
    ThumbnailingTransitionEffects(std::shared_ptr<DownloadTransitionEffects> inner,
                                  std::shared_ptr<DownloadThumbnailService> thumbnails)
        : m_inner(std::move(inner))
        , m_thumbnails(std::move(thumbnails)) {}

    void downloadAdded(const DownloadEntity& row) override { m_inner->downloadAdded(row); }
    void downloadStarted(const DownloadEntity& row, const std::optional<RetryNote>& note) override {
        m_inner->downloadStarted(row, note);
    }
    void downloadCompleted(const DownloadEntity& row, const DownloadRunTimes& times) override {
        m_inner->downloadCompleted(row, times);
    }
    void downloadCancelled(const DownloadEntity& row, const DownloadRunTimes& times, DownloadStatus from) override {
        m_inner->downloadCancelled(row, times, from);
    }
    void extractionFailed(const DownloadEntity& row, DownloadErrorCode code) override {
        m_inner->extractionFailed(row, code);
    }
    void downloadFailed(const DownloadEntity& row, const DownloadRunTimes& times, bool recovering) override {
        m_inner->downloadFailed(row, times, recovering);
    }
    // The inner effects hear of it first. The deletion is a task while this method returns
    // nothing, so the task is detached; a caller may not count on the file being gone on return.
    void thumbnailOrphaned(qint64 id, const QString& localPath) override {
        m_inner->thumbnailOrphaned(id, localPath);
        detach(m_thumbnails->deleteThumbnail(id, localPath), nullptr);
    }
    // Detached like the deletion: the rows may still be without a local thumbnail when this
    // returns.
    void thumbnailsWanted(const DownloadRecords& rows) override {
        m_inner->thumbnailsWanted(rows);
        detach(m_thumbnails->ensureThumbnails(rows), nullptr);
    }

private:
    std::shared_ptr<DownloadTransitionEffects> m_inner;
    std::shared_ptr<DownloadThumbnailService> m_thumbnails;
};
} // namespace

std::shared_ptr<DownloadTransitionEffects>
withDownloadThumbnails(std::shared_ptr<DownloadTransitionEffects> effects,
                       std::shared_ptr<DownloadThumbnailService> thumbnails) {
    return std::make_shared<ThumbnailingTransitionEffects>(std::move(effects), std::move(thumbnails));
}

const Provider<DownloadThumbnailService> downloadThumbnailServiceProvider(
    QStringLiteral("downloadThumbnailServiceProvider"), [](ProviderRef& ref) {
        const auto paths = ref.readShared(pathServiceProvider);
        const auto datasource = ref.watchShared(downloadLocalDataSourceProvider);
        const auto tools = toolRegistryOver(ref.watchShared(binaryManagerProvider));
        DownloadThumbnailService::Dependencies deps;
        // Worked out at each call, not at build. With a support directory of /data/app it gives
        // /data/app/download_thumbnails.
        deps.folder = [paths] {
            return QDir(paths->applicationSupportDirectory()).filePath(QStringLiteral("download_thumbnails"));
        };
        deps.ffmpegPath = learnedFfmpegPath(tools);
        // Holds the data source for as long as the service keeps the function; a path without a
        // value is passed on as it is.
        deps.writePath = [datasource](qint64 id, std::optional<QString> path) {
            return datasource->updateLocalThumbnailPath(id, std::move(path));
        };
        deps.proxyFactory = &SharedHttpClient::newToolsProxyFactory;
        deps.log = &logDownloads;
        auto service = std::make_shared<DownloadThumbnailService>(std::move(deps));
        // The callback shares ownership, so the service lasts until its dispose has run, whoever
        // else lets go of it.
        ref.onDispose([service] { service->dispose(); });
        return service;
    });

} // namespace korvel
