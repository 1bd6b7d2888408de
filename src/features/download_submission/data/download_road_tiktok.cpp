#include "features/download_submission/domain/preset_download_config.h"
#include "features/download_submission/data/download_road.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/utils/async/lifetime.h"
#include "features/download_runtime/domain/runtime/download_source_identity_context.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/download_submission/domain/tiktok_execution_options_resolver.h"
#include "features/download_submission/data/tiktok_catalog_outputs.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Without an advanced preset an output is downloaded as the catalog offers it.
DownloadConfig plainOutputConfig(const Quality& quality) {
    DownloadConfig config;
    config.selectedQualities = {quality};
    config.qualityIntent = DownloadQualityIntent::recommended;
    return config;
}

} // namespace

QCoro::Task<PlaylistMaterializationResult>
DownloadRoad::startTikTokItem(MaterializedItem item, std::optional<VideoPreview> preview,
                              ProxyRouteSnapshot proxyRoute, PlaylistMaterializationSession session,
                              SettingsState settings) {
    std::optional<TikTokExecutionOptionsResolution> stored =
        item.requestedPresetJson ? TikTokExecutionOptionsResolver::tryResolve(*item.requestedPresetJson)
                                 : std::nullopt;
    if (!stored) {
        stored = TikTokExecutionOptionsResolver::tryResolve(session.defaultPresetJson);
    }
    if (!stored) {
        co_return PlaylistMaterializationResult::failed(
            u"TikTok download options are unavailable. Please try this item again."_s);
    }
    TikTokPostRun run{.url = item.canonicalUrl,
                      .position = item.position,
                      .stored = std::move(*stored),
                      .preview = std::move(preview),
                      .proxyRoute = std::move(proxyRoute),
                      .session = session,
                      .settings = std::move(settings),
                      .started = std::make_shared<QList<qint64>>()};
    // The discard of a half-started post must run even when the screen went meanwhile.
    const DownloadRoadPorts ports = m_ports;
    const std::shared_ptr<QList<qint64>> started = run.started;
    auto starting = caught(startTikTokOutputs(std::move(run)));
    Result<PlaylistMaterializationResult> outcome = co_await std::move(starting);
    PlaylistMaterializationResult answer;
    if (outcome.isFailure()) {
        const QString readable = AppExceptionX::readableMessage(
            outcome.exceptionOrNull(), [texts = ports.texts](const QString& key) { return texts->translate(key); });
        ports.reports->log(LogLevel::error, u"[TikTok source execution] "_s + item.videoId + u" failed: "_s + readable);
        answer = PlaylistMaterializationResult::failed(readable);
    } else {
        answer = std::move(outcome).dataOrThrow();
    }
    if (answer.outcome != PlaylistMaterializationOutcome::queued) {
        auto discarding = discardStartedDownloads(ports.rows, *started);
        co_await std::move(discarding);
    }
    co_return answer;
}

QCoro::Task<PlaylistMaterializationResult> DownloadRoad::startTikTokOutputs(TikTokPostRun run) {
    const Lifetime life(m_disposal);
    const DownloadRoadPorts ports = m_ports;
    const ContinueTest stillMounted = stillMountedTest();
    const DownloadSourceIdentityScope post = DownloadSourceIdentityContext::forTikTokPost(run.url);
    const PlaylistMaterializationSession& session = run.session;
    // Every output of the post joins the execution's group.
    const PlaylistPlacement placement{session.downloadGroupId, run.position, session.title};
    std::optional<QString> basePath;
    if (!session.createFolder && run.stored.preset) {
        basePath = run.stored.preset->saveLocation;
    }
    // The execution's collection and folder; a post's outputs join no player playlist.
    const auto library = std::make_shared<LibraryOrganizationScope>(
        session.resolvedCollectionId, session.createFolder ? std::nullopt : session.destinationPath,
        std::nullopt, std::nullopt);
    auto refreshing = ports.catalogs->refresh(run.url, run.proxyRoute.proxyUrl);
    const GalleryDlInfo catalog = co_await std::move(refreshing);
    if (!life) {
        co_return PlaylistMaterializationResult::cancelled();
    }
    ports.catalogs->remember(run.url, catalog, run.proxyRoute.proxyUrl);
    const QList<GalleryDlItem> chosen = TikTokCatalogOutputs::selectItems(catalog, run.stored.options);
    QList<Quality> qualities;
    for (const GalleryDlItem& output : chosen) {
        qualities.append(TikTokCatalogOutputs::qualityFor(catalog, output));
    }
    const VideoInfo info = TikTokCatalogOutputs::postInfo(run.url, catalog, run.preview, qualities);
    for (const Quality& quality : qualities) {
        if (!life) {
            co_return PlaylistMaterializationResult::cancelled();
        }
        const DownloadConfig config =
            run.stored.preset ? buildConfigFromPreset(*run.stored.preset, quality) : plainOutputConfig(quality);
        auto starting = startDownloadWithQuality(info, quality, config, run.proxyRoute, run.settings, basePath,
                                                 stillMounted, false, post, library, {}, placement);
        const DownloadStartResult result = co_await std::move(starting);
        if (result.cancelled) {
            co_return PlaylistMaterializationResult::cancelled();
        }
        if (!result.started || !result.downloadId) {
            co_return PlaylistMaterializationResult::failed(
                result.failureMessage.value_or(u"tiktok_output_start_failed"_s));
        }
        run.started->append(*result.downloadId);
    }
    co_return qualities.isEmpty() ? PlaylistMaterializationResult::skipped()
                                  : PlaylistMaterializationResult::queued(*run.started);
}

} // namespace korvel
