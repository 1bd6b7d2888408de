/*
 * Assembles the yt-dlp data source: one Dependencies struct is filled from other providers and
 * from objects made on the spot, then moved into the new source. Remote configuration, analytics
 * and the preference store may be unavailable, so each of these lookups has its own try block and
 * a failure does not stop the build. A second provider supplies the reporter of skipped subtitles,
 * either the linked one or one that says nothing.
 */
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

#include "bridge/engine_lib.h"
#include "core/binaries/tool_providers.h"
#include "core/binaries/tools_folder.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/analytics/analytics_usage_events.h"
#include "core/services/network/user_agent_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/youtube_snapshot/youtube_snapshot_providers.h"
#include "core/services/youtube_snapshot/youtube_web_view_snapshot_service.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/async/detach.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/media_output/wiring/media_output_providers.h"
#include "features/ytdlp/data/native_youtube/native_youtube_data_source.h"
#include "features/ytdlp/data/ytdlp/in_app_browser_cookies.h"
#include "features/ytdlp/data/ytdlp/native_youtube_rollout_seed.h"
#include "features/ytdlp/data/ytdlp/youtube_recovery_records.h"
#include "features/ytdlp/data/ytdlp/youtube_remote_policy.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

namespace korvel {

namespace {

// Without the downloads' notice linked in.
class UntoldSubtitlesSkipped final : public SubtitlesSkippedReporter, public InertPort {
public:
    void report(const QStringList&) const override {}
};

} // namespace

const Provider<SubtitlesSkippedReporter> subtitlesSkippedReporterProvider(
    QStringLiteral("subtitlesSkippedReporterProvider"), [](ProviderRef& ref) -> std::shared_ptr<SubtitlesSkippedReporter> {
        // linked() gives null when no notice is linked in. A linked part builds its reporter with
        // the same ref, so it can look up its own dependencies.
        if (const auto* notice = LinkedPart<SubtitlesSkippedReporter>::linked())
            return notice->build(ref);
        return std::make_shared<UntoldSubtitlesSkipped>();
    });

const Provider<YtDlpDataSource> ytdlpDataSourceProvider(QStringLiteral("ytdlpDataSourceProvider"), [](ProviderRef& ref) {
    YtDlpDataSource::Dependencies deps;
    deps.tools = toolRegistryOver(ref.watchShared(binaryManagerProvider));
    // Must be set before the native YouTube source below, which is constructed from this same
    // engine handle.
    deps.engine = bridge::EngineLib::shared();
    deps.timers = ref.watchShared(timerSourceProvider);
    deps.clock = ref.watchShared(clockProvider);
    deps.tempFolder = ref.read(pathServiceProvider).temporaryDirectory();
    deps.brand = BrandConfig::current().brand();
    deps.mediaOutput = ref.watch(mediaOutputEnvironmentProvider);
    deps.admissionGate = ref.watchShared(processWorkAdmissionGateProvider);
    deps.circuitBreaker = ref.watchShared(circuitBreakerProvider);
    deps.httpRecovery = ref.watchShared(youtubeHttpRecoveryProvider);
    deps.recoveryRecords = std::make_shared<YouTubeRecoveryRecords>();
    deps.userAgents = std::make_shared<UserAgentService>();
    deps.skippedSubtitles = ref.readShared(subtitlesSkippedReporterProvider);
    deps.toolsFolder = mediaToolsBinDir(ref.read(pathServiceProvider).applicationSupportDirectory());
    deps.watchPages = ref.watchShared(youtubeWebViewSnapshotServiceProvider);
    deps.nativeYouTube = std::make_shared<NativeYouTubeDataSource>(deps.engine);
    // Brings together the in-app browser's cookies and the holder of download referers.
    deps.inAppCookies = std::make_shared<BrowserCookieTexts>(ref.watchShared(inAppBrowserCookiesProvider),
                                                             ref.watchShared(downloadRefererHolderProvider));
    // A process without a backend has no remote configuration: the built-in policy holds.
    std::weak_ptr<RemoteConfigCacheService> remote;
    // If the lookup throws, `remote` stays empty and the policies are still built, from an empty
    // handle. The weak pointer means that this function passes on no ownership of the cache
    // service.
    try {
        remote = ref.readShared(remoteConfigCacheServiceProvider);
    } catch (...) {
    }
    deps.youtubePolicies = std::make_shared<CachedRemoteYouTubePolicies>(remote);
    // Nor usage events: the attempt outcomes then go unreported.
    std::weak_ptr<AnalyticsService> analytics;
    // Handled like the remote configuration: after a throw, the usage events are built over an
    // empty weak handle.
    try {
        analytics = ref.readShared(analyticsServiceProvider);
    } catch (...) {
    }
    deps.usageEvents = std::make_shared<AnalyticsUsageEvents>(analytics);
    // A process without a preference store (tests, child windows) keeps no rollout seed.
    std::shared_ptr<PreferenceStore> preferences;
    // Unlike the two lookups above, a failure here leaves nothing to build: the null pointer makes
    // the seed step below be skipped.
    try {
        preferences = ref.readShared(sharedPreferencesProvider);
    } catch (...) {
    }
    // The seeding runs detached, so the data source is returned without waiting for the seed to be
    // stored.
    if (preferences)
        detach(ensureNativeYouTubeRolloutSeed(preferences), nullptr);
    return std::make_shared<YtDlpDataSource>(std::move(deps));
});

} // namespace korvel
