/*
 * Starts the downloads of one TikTok post and answers for the post as a whole. startTikTokItem()
 * settles the options, refreshes the post's catalog, turns the chosen items into qualities and
 * starts them one after another, collecting their ids. If one start fails, is cancelled or throws,
 * the loop ends and discardStartedDownloads() removes those already started, so a post is queued
 * completely or not at all.
 */
#include "features/url_intake/domain/preset_download_config.h"
#include "features/url_intake/presentation/download_road.h"

#include "core/errors/app_exception.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/url_intake/domain/tiktok_execution_options_resolver.h"
#include "features/url_intake/presentation/tiktok_catalog_outputs.h"

#include <QPointer>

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
DownloadRoad::startTikTokItem(PlaylistExecutionItem item, std::optional<VideoPreview> preview,
                              ProxyRouteSnapshot proxyRoute, PlaylistMaterializationSession session,
                              SettingsState settings) {
    QPointer<DownloadRoad> self(this);
    // The item's own preset comes first; if it is absent or does not resolve, the session's
    // default is tried.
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
    const QString url = item.canonicalUrl;
    // The discard of a half-started post must run even when the screen went meanwhile.
    const DownloadRoadPorts ports = m_ports;
    const std::shared_ptr<PlaylistContextHolder> contexts = ports.playlistContexts;
    const QStringList urls{url};
    QHash<QString, qint64> positions;
    positions.insert(url, item.position);
    const ContinueTest stillMounted = stillMountedTest();
    const DownloadSourceIdentityScope post = DownloadSourceIdentityContext::forTikTokPost(url);
    std::optional<QString> basePath;
    // A preset's save location applies only when the session creates no folder of its own;
    // otherwise basePath stays empty.
    if (!session.createFolder && stored->preset) {
        basePath = stored->preset->saveLocation;
    }
    // The execution's collection and folder; a post's outputs join no player playlist.
    const auto library = std::make_shared<LibraryOrganizationScope>(
        session.resolvedCollectionId, session.createFolder ? std::nullopt : session.destinationPath,
        std::nullopt, std::nullopt);
    QList<qint64> started;
    std::optional<PlaylistMaterializationResult> answer;
    // Holds the exception until after the try block, because a catch handler cannot co_await and
    // the discard below has to.
    std::exception_ptr error;
    try {
        auto refreshing = ports.catalogs->refresh(url, proxyRoute.proxyUrl);
        const GalleryDlInfo catalog = co_await std::move(refreshing);
        // The road may have gone during the refresh. Returning directly is fine at this point: no
        // note is stamped and no download started.
        if (!self || m_disposed) {
            co_return PlaylistMaterializationResult::cancelled();
        }
        ports.catalogs->remember(url, catalog, proxyRoute.proxyUrl);
        const QList<GalleryDlItem> chosen = TikTokCatalogOutputs::selectItems(catalog, stored->options);
        QList<Quality> qualities;
        for (const GalleryDlItem& output : chosen) {
            qualities.append(TikTokCatalogOutputs::qualityFor(catalog, output));
        }
        const VideoInfo info = TikTokCatalogOutputs::postInfo(url, catalog, preview, qualities);
        for (const Quality& quality : qualities) {
            // Tested again for every output, since each awaited start gives the road time to go,
            // and the calls below need it alive.
            if (!self || m_disposed) {
                answer = PlaylistMaterializationResult::cancelled();
                break;
            }
            // One held note per output: each row of the post takes its own.
            contexts->stampBatch(urls, session.downloadGroupId, positions, session.title);
            const DownloadConfig config =
                stored->preset ? buildConfigFromPreset(*stored->preset, quality) : plainOutputConfig(quality);
            auto starting = startDownloadWithQuality(info, quality, config, proxyRoute, settings, basePath,
                                                     stillMounted, false, post, library);
            const DownloadStartResult result = co_await std::move(starting);
            if (result.cancelled) {
                answer = PlaylistMaterializationResult::cancelled();
                break;
            }
            // A start without an id counts as failed too, as there would be nothing to report or
            // discard later.
            if (!result.started || !result.downloadId) {
                answer = PlaylistMaterializationResult::failed(
                    result.failureMessage.value_or(u"tiktok_output_start_failed"_s));
                break;
            }
            started.append(*result.downloadId);
        }
        // Still unset only when the loop ran to its end. A catalog with no chosen output is
        // skipped, not failed.
        if (!answer) {
            answer = qualities.isEmpty() ? PlaylistMaterializationResult::skipped()
                                         : PlaylistMaterializationResult::queued(started);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Reached after a break or an exception as well, so notes stamped for outputs that never
    // started do not stay behind. From here on only locals are used, as the road may be gone.
    contexts->clearForUrls(urls, session.downloadGroupId);
    if (error) {
        const QString readable = AppExceptionX::readableMessage(
            error, [texts = ports.texts](const QString& key) { return texts->translate(key); });
        ports.reports->log(LogLevel::error, u"[TikTok source execution] "_s + item.videoId + u" failed: "_s + readable);
        // Replaces any earlier answer, and makes sure one is set before it is dereferenced below.
        answer = PlaylistMaterializationResult::failed(readable);
    }
    // With three outputs, if 11 and 12 start and the third fails, `started` holds 11 and 12 and
    // both are discarded. For a skipped post the list is empty and nothing happens.
    if (answer->outcome != PlaylistMaterializationOutcome::queued) {
        auto discarding = discardStartedDownloads(ports.rows, started);
        co_await std::move(discarding);
    }
    co_return *answer;
}

// Works only on its arguments, held by value, so it can finish without the road. Each cancel is
// awaited before the purge of the same id, so the purge does not overtake it.
QCoro::Task<> DownloadRoad::discardStartedDownloads(std::shared_ptr<DownloadRowCommands> rows, QList<qint64> ids) {
    for (const qint64 id : ids) {
        auto cancelling = rows->cancel(id);
        co_await std::move(cancelling);
        auto purging = rows->purge(id);
        co_await std::move(purging);
    }
}

} // namespace korvel
