/*
 * Assembles the yt-dlp data source out of services held by the provider container: each
 * collaborator is looked up through the ref, placed in one Dependencies value, and that value is
 * moved into the new object.
 */
#include "features/downloads/data/ytdlp/ytdlp_data_source_provider.h"

#include "bridge/engine_lib.h"
#include "core/binaries/tool_providers.h"
#include "core/binaries/tools_folder.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/downloads/data/media_output/media_output_providers.h"
#include "features/downloads/data/ytdlp/ytdlp_data_source.h"
#include "features/downloads/data/ytdlp/youtube_recovery_records.h"

namespace korvel {

const Provider<YouTubeHttpRecovery> youtubeHttpRecoveryProvider(
    QStringLiteral("youtubeHttpRecoveryProvider"),
    [](ProviderRef&) { return std::make_shared<YouTubeHttpRecovery>(); });

const Provider<YtDlpDataSource> ytdlpDataSourceProvider(QStringLiteral("ytdlpDataSourceProvider"), [](ProviderRef& ref) {
    YtDlpDataSource::Dependencies deps;
    deps.tools = toolRegistryOver(ref.watchShared(binaryManagerProvider));
    // A callable instead of a reference, so bridge::engineApi() is not called until the data
    // source first asks for the engine.
    deps.engine = []() -> bridge::EngineLibApi& { return bridge::engineApi(); };
    deps.timers = ref.watchShared(timerSourceProvider);
    deps.clock = ref.watchShared(clockProvider);
    deps.tempFolder = ref.read(pathServiceProvider).temporaryDirectory();
    deps.brand = BrandConfig::current().brand();
    deps.mediaOutput = ref.watch(mediaOutputEnvironmentProvider);
    deps.admissionGate = ref.watchShared(processWorkAdmissionGateProvider);
    deps.circuitBreaker = ref.watchShared(circuitBreakerProvider);
    deps.httpRecovery = ref.watchShared(youtubeHttpRecoveryProvider);
    // Replaces the base class that keeps nothing; only attemptStarting is overridden, so
    // attemptEnded stays the inherited no-op.
    deps.recoveryRecords = std::make_shared<YouTubeRecoveryRecords>();
    deps.toolsFolder = mediaToolsBinDir(ref.read(pathServiceProvider).applicationSupportDirectory());
    // deps is spent after this move, so every field has to be set above.
    return std::make_shared<YtDlpDataSource>(std::move(deps));
});

} // namespace korvel
