/*
 * Builds the conversion objects on request, each through a factory that pulls its own dependencies
 * from the ref. The chain runs from the DeepFilter service into the datasource, from there into
 * the repository, and from the repository into both the queue and the probe use case. Services
 * needed only at the moment of a call, such as the binary manager, settings, notices and
 * navigation, are held weakly and locked each time, so a closure that outlives one of them gives a
 * plain negative answer instead of keeping it alive.
 */
#include "features/conversion/domain/conversion_providers.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_providers.h"
#include "core/binaries/tools_folder.h"
#include "core/database/database_provider.h"
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/conversion/data/conversion_config_notifier.h"
#include "features/conversion/data/conversion_datasource.h"
#include "features/conversion/data/conversion_process_runner.h"
#include "features/conversion/data/conversion_queue_notifier.h"
#include "features/conversion/data/conversion_repository_impl.h"
#include "features/conversion/data/deep_filter_service.h"
#include "features/conversion/data/whisper_service.h"
#include "features/conversion/data/hw_encoder_probe.h"
#include "features/conversion/data/probe_media_use_case.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"

#include <QThread>

namespace korvel {

// No `show` handler is assigned here; the queue's notify closure tests for one on each notice and
// drops the notice while there is none.
const Provider<ConversionNotices> conversionNoticesProvider(QStringLiteral("conversionNoticesProvider"),
                                                            [](ProviderRef&) {
                                                                return std::make_shared<ConversionNotices>();
                                                            });

const Provider<ConversionConfigNotifier> conversionConfigProvider(
    QStringLiteral("conversionConfigProvider"), [](ProviderRef&) { return std::make_shared<ConversionConfigNotifier>(); });

namespace {

class ManagedFfmpegLocator final : public ConversionToolLocator {
public:
    explicit ManagedFfmpegLocator(std::weak_ptr<BinaryManager> binaries)
        : m_binaries(std::move(binaries)) {}
    QCoro::Task<std::optional<QString>> ffmpegPath() override {
        // The locked pointer sits in the coroutine frame, so the manager stays alive until the
        // path has come back, even if its other owners let go meanwhile. A manager already gone is
        // reported as no path.
        const auto manager = m_binaries.lock();
        if (!manager)
            co_return std::nullopt;
        co_return co_await manager->getBinaryPath(BinaryType::ffmpeg);
    }

private:
    std::weak_ptr<BinaryManager> m_binaries;
};

} // namespace

const Provider<DeepFilterService> deepFilterServiceProvider(
    QStringLiteral("deepFilterServiceProvider"), [](ProviderRef& ref) {
        const auto tools = ref.readShared(toolsEnvironmentProvider);
        // Takes the bin directory derived from the support folder, whereas the Whisper service
        // below is given the support folder itself.
        return std::make_shared<DeepFilterService>(mediaToolsBinDir(tools->supportFolder), DeepFilterRelease::pinned(),
                                                   tools->http);
    });

const Provider<WhisperService> whisperServiceProvider(
    QStringLiteral("whisperServiceProvider"), [](ProviderRef& ref) {
        const auto tools = ref.readShared(toolsEnvironmentProvider);
        return std::make_shared<WhisperService>(tools->supportFolder, WhisperSources::configured(), tools->http,
                                                ref.readShared(pathServiceProvider));
    });

const Provider<ConversionRepository> conversionRepositoryProvider(
    QStringLiteral("conversionRepositoryProvider"), [](ProviderRef& ref) -> std::shared_ptr<ConversionRepository> {
        // The hardware probes are answered once for the whole process.
        static const auto verdicts = std::make_shared<HwEncoderVerdicts>();
        ConversionDatasourceServices services;
        services.tools = std::make_shared<ManagedFfmpegLocator>(ref.readShared(binaryManagerProvider));
        services.starter = std::make_shared<HelperProcessStarter>();
        // The queue below takes its gate from this same provider, so the datasource and the queue
        // must go on naming the same one to answer to a single admission rule.
        services.gate = ref.readShared(processWorkAdmissionGateProvider);
        services.paths = ref.readShared(pathServiceProvider);
        // Being static, the verdicts outlive this repository: one built again later starts with
        // the answers already gathered.
        services.hwVerdicts = verdicts;
        services.deepFilter = ref.readShared(deepFilterServiceProvider);
        return std::make_shared<ConversionRepositoryImpl>(std::make_shared<ConversionDatasource>(std::move(services)));
    });

const Provider<ConversionQueueNotifier> conversionQueueProvider(
    QStringLiteral("conversionQueueProvider"), [](ProviderRef& ref) {
        ConversionQueueServices services;
        services.repository = ref.readShared(conversionRepositoryProvider);
        services.database = ref.readShared(databaseProvider);
        services.gate = ref.readShared(processWorkAdmissionGateProvider);
        services.clock = ref.readShared(clockProvider);
        services.timers = ref.readShared(timerSourceProvider);
        services.paths = ref.readShared(pathServiceProvider);
        // Kept weak because the queue stores the closures below for as long as it lives; a strong
        // capture would tie the manager's lifetime to the queue's.
        const std::weak_ptr<BinaryManager> binaries = ref.readShared(binaryManagerProvider);
        services.ffmpegPath = [binaries]() -> QCoro::Task<std::optional<QString>> {
            // A lambda's captures live in the closure, not in the coroutine frame, so `binaries`
            // is read only before the first suspension; after it the coroutine relies on `manager`
            // alone.
            const auto manager = binaries.lock();
            if (!manager)
                co_return std::nullopt;
            co_return co_await manager->getBinaryPath(BinaryType::ffmpeg);
        };
        services.repairFfmpeg = [binaries]() -> QCoro::Task<bool> {
            const auto manager = binaries.lock();
            // Without a manager no repair can start, and false tells the queue so.
            if (!manager)
                co_return false;
            co_return co_await manager->triggerRepair(BinaryType::ffmpeg);
        };
        const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        // Looked up on each call, so a changed setting counts from the next notice on without
        // rebuilding the queue. Once the settings notifier is gone the answer is false.
        services.notificationsEnabled = [settings] {
            const auto notifier = settings.lock();
            return notifier && notifier->state().notificationsEnabled;
        };
        const std::weak_ptr<ConversionNotices> notices = ref.readShared(conversionNoticesProvider);
        const std::weak_ptr<NavigationNotifier> navigation = ref.readShared(navigationProvider);
        services.notify = [notices, navigation](const QString& title, const QString& body) {
            // Both the sink and its handler may be missing; the notice is then dropped without an
            // error reaching the queue.
            const auto sink = notices.lock();
            if (!sink || !sink->show)
                return;
            // The action handed over with the notice may run long after this call, so it locks
            // navigation for itself and does nothing if that has gone.
            sink->show(title, body, [navigation] {
                if (const auto nav = navigation.lock())
                    nav->navigateToTab(Destination::converter);
            });
        };
        // Read once when the queue is built. Qt gives 1 when it cannot detect the number of cores,
        // so the value is at least 1.
        services.processorCount = QThread::idealThreadCount();
        return std::make_shared<ConversionQueueNotifier>(std::move(services));
    });

const Provider<ProbeMediaUseCase> probeMediaUseCaseProvider(QStringLiteral("probeMediaUseCaseProvider"),
                                                            [](ProviderRef& ref) {
                                                                return std::make_shared<ProbeMediaUseCase>(
                                                                    ref.readShared(conversionRepositoryProvider));
                                                            });

} // namespace korvel
