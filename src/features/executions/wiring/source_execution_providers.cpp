/*
 * Builds the source executions' services: the command service, notification delivery, the live
 * metadata probe and the live watch processor, with the small adapters that join them to settings,
 * desktop and shell. Dependencies that are watched cause a rebuild when they change, while those
 * that are read, or wrapped in CurrentValue, do not. The repository is the shared centre:
 * delivery, live watch, live starts and announcements all watch the same one. An admitted
 * execution travels from the processor through SlotLiveWatchAdmission to the callback in the
 * admission slot.
 */
#include "features/executions/wiring/source_execution_providers.h"

#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/executions/domain/source_live_admission_slot.h"
#include "features/executions/wiring/execution_port_providers.h"

#include "core/errors/app_exception.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/linked_part.h"
#include "core/services/providers/application_service_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "core/utils/files/file_utils.h"
#include "features/executions/data/source_execution_command_service.h"
#include "features/executions/data/source_execution_live_starts.h"
#include "features/executions/data/source_execution_notification_ownership.h"
#include "features/executions/data/source_execution_notification_delivery_service.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/executions/data/source_live_watch_processor.h"
#include "features/source_execution/data/ytdlp_live_metadata_probe.h"
#include "features/executions/data/source_execution_destination_preflight_service.h"
#include "features/download_submission/domain/start_input_check.h"
#include "core/utils/async/permit_pool.h"

#include <QUuid>

namespace korvel {

namespace {

// Toasts and the in-app entry on this desktop, while the settings allow them.
class DesktopSourceExecutionNotices final : public SourceExecutionNotices {
public:
    DesktopSourceExecutionNotices(CurrentValue<SettingsNotifier> settings, SourceExecutionDesktop desktop,
                                  std::weak_ptr<NotificationCenterService> center)
        : m_settings(std::move(settings)), m_desktop(std::move(desktop)), m_center(std::move(center)) {}

    // Settings are looked up on each call, so switching notifications off takes effect at the next
    // check without rebuilding the delivery service.
    bool enabled() const override { return m_settings()->state().notificationsEnabled; }
    QCoro::Task<> present(SourceExecutionAggregateNotification notification, QString body,
                          std::function<void()> open) override
    {
        // The centre is held weakly, so this object does not extend its life; once it is gone, a
        // null pointer is passed on here.
        return presentSourceExecutionNotification(m_desktop, m_center.lock(), std::move(notification), std::move(body),
                                                  std::move(open));
    }
    void openExecution(const QString& executionId) override
    {
        // The callback is optional; without one, opening an execution does nothing.
        if (m_desktop.openExecution)
            m_desktop.openExecution(executionId);
    }

private:
    CurrentValue<SettingsNotifier> m_settings;
    SourceExecutionDesktop m_desktop;
    std::weak_ptr<NotificationCenterService> m_center;
};

// Hands admitted executions to whatever the shell put in the slot; none
// while the slot is empty.
class SlotLiveWatchAdmission final : public LiveWatchAdmission {
public:
    explicit SlotLiveWatchAdmission(std::weak_ptr<SourceLiveAdmissionSlot> slot)
        : m_slot(std::move(slot))
    {
    }
    void admit(const QString& executionId) override
    {
        // The slot is looked at on every admission and not at construction, so a callback set
        // later is picked up. The locked pointer keeps the slot alive while its callback runs. If
        // the slot is gone or has no callback, the call returns without effect.
        const auto slot = m_slot.lock();
        if (slot && slot->admit)
            slot->admit(executionId);
    }

private:
    std::weak_ptr<SourceLiveAdmissionSlot> m_slot;
};

// How the download runs of this process reach the executions' rows; defined
// here, beside providers every process linking the executions reads.
class SourceExecutionLiveStartsPart final : public LinkedPart<LiveStartRecords> {
public:
    std::shared_ptr<LiveStartRecords> build(ProviderRef& ref) const override {
        // The repository is watched and the clock only read: a new repository replaces the records
        // object, a new clock does not.
        return std::make_shared<SourceExecutionLiveStarts>(ref.watchShared(sourceExecutionRepositoryProvider),
                                                           ref.readShared(clockProvider));
    }
};

const SourceExecutionLiveStartsPart sourceExecutionLiveStartsPart;

// Which finished downloads the executions announce themselves, so the
// downloads' own notices leave them out.
class SourceExecutionAnnouncementsPart final : public LinkedPart<SourceExecutionAnnouncements> {
public:
    std::shared_ptr<SourceExecutionAnnouncements> build(ProviderRef& ref) const override {
        // Watched, so ownership is decided from the same repository that the delivery service
        // works on.
        return std::make_shared<SourceExecutionNotificationOwnership>(ref.watchShared(sourceExecutionRepositoryProvider));
    }
};

const SourceExecutionAnnouncementsPart sourceExecutionAnnouncementsPart;

} // namespace

QString newSourceExecutionRuntimeOwnerId()
{
    // Each call gives a new id, so the delivery service and the live watch processor are different
    // owners even within one process, and a rebuilt service gets another id as well. The length is
    // fixed: 4 characters of prefix and 36 of UUID with its hyphens make 40.
    return QStringLiteral("app-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The limit holds only among users of this one pool, so they must take it from the provider; a
// pool made elsewhere would add two more permits.
const Provider<PermitPool> sourcePreparationPermitPoolProvider(
    QStringLiteral("sourcePreparationPermitPoolProvider"),
    [](ProviderRef&) { return std::make_shared<PermitPool>(2); });

// A pool of its own, so a live probe waiting for its single permit does not use up a preparation
// permit by that wait.
const Provider<PermitPool> sourceLiveProbePermitPoolProvider(
    QStringLiteral("sourceLiveProbePermitPoolProvider"),
    [](ProviderRef&) { return std::make_shared<PermitPool>(1); });

std::shared_ptr<SourceExecutionCommandService>
createSourceExecutionCommandService(std::shared_ptr<SourceExecutionRepository> repository,
                                    std::shared_ptr<ProcessWorkAdmissionGate> gate)
{
    // The two file system checks are passed in as functions, which leaves the preflight service
    // without a fixed dependency on them.
    const auto preflight = std::make_shared<const SourceExecutionDestinationPreflightService>(
        &FileUtils::canWriteToDirectory, &saveFolderIsAFile);
    return std::make_shared<SourceExecutionCommandService>(std::move(repository), preflight, std::move(gate));
}

std::shared_ptr<SourceExecutionCommandService> createSourceExecutionCommandService(ProviderContainer& container)
{
    // Each call builds a new service, but over the container's shared repository and gate, so
    // services made this way still pass through one gate.
    return createSourceExecutionCommandService(container.readShared(sourceExecutionRepositoryProvider),
                                               container.readShared(processWorkAdmissionGateProvider));
}

const Provider<SourceExecutionDesktop> sourceExecutionDesktopProvider(
    QStringLiteral("sourceExecutionDesktopProvider"), [](ProviderRef& ref) {
        SourceExecutionDesktop desktop;
        // The container is captured through CurrentValue, not the ProviderRef, which serves only
        // this build. The navigator is resolved when the callback runs. The execution id is
        // ignored, because this default goes to the home screen whichever execution is opened.
        desktop.openExecution = [navigation = CurrentValue(ref.container(), navigationProvider)](const QString&) {
            navigation()->navigateToHome();
        };
        return desktop;
    });

const Provider<SourceExecutionNotificationDeliveryService> sourceExecutionNotificationDeliveryProvider(
    QStringLiteral("sourceExecutionNotificationDeliveryProvider"), [](ProviderRef& ref) {
        // The desktop is read and copied into the notices object, so an override has to be in
        // place before the delivery service is first built.
        const SourceExecutionDesktop desktop = ref.read(sourceExecutionDesktopProvider);
        return std::make_shared<SourceExecutionNotificationDeliveryService>(
            ref.watchShared(sourceExecutionRepositoryProvider), newSourceExecutionRuntimeOwnerId(),
            std::make_shared<DesktopSourceExecutionNotices>(CurrentValue(ref.container(), settingsProvider), desktop,
                                                            ref.readShared(notificationCenterServiceProvider)),
            &downloadText);
    });

const Provider<YtDlpLiveMetadataProbe> sourceLiveMetadataProbeProvider(
    QStringLiteral("sourceLiveMetadataProbeProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<YtDlpDataSource> ytdlp = ref.watchShared(ytdlpDataSourceProvider);
        // The lambda owns a share of the data source, so the source lives at least as long as the
        // probe. Because the source is watched, a replaced one brings a new probe with it.
        return std::make_shared<YtDlpLiveMetadataProbe>([ytdlp](QString url, int timeoutSecs) {
            YtDlpExtractOptions options;
            // Only the timeout is set for a probe; the other extract options keep their defaults.
            options.timeoutSecs = timeoutSecs;
            return ytdlp->extractInfo(std::move(url), std::move(options));
        });
    });

// Declared in execution_port_providers.h beside the ports, but defined here with the processor
// that uses it. The slot starts with no callback set.
const Provider<SourceLiveAdmissionSlot> sourceLiveAdmissionProvider(
    QStringLiteral("sourceLiveAdmissionProvider"), [](ProviderRef&) { return SourceLiveAdmissionSlot{}; });

const Provider<SourceLiveWatchProcessor> sourceLiveWatchProcessorProvider(
    QStringLiteral("sourceLiveWatchProcessorProvider"), [](ProviderRef& ref) {
        // Designated initialisers must follow the order in which Ports declares its fields, so a
        // new port goes in at its declared place. Both pools and the gate come from the container,
        // which makes the processor compete for the same permits as other work. The admission
        // adapter keeps the slot only weakly.
        SourceLiveWatchProcessor::Ports ports{
            .repository = ref.watchShared(sourceExecutionRepositoryProvider),
            .probe = ref.watchShared(sourceLiveMetadataProbeProvider),
            .admission = std::make_shared<SlotLiveWatchAdmission>(ref.readShared(sourceLiveAdmissionProvider)),
            .clock = ref.readShared(clockProvider),
            .attemptIds = std::make_shared<RandomLiveProbeAttemptIds>(),
            .preparationPermits = ref.readShared(sourcePreparationPermitPoolProvider),
            .liveProbePermits = ref.readShared(sourceLiveProbePermitPoolProvider),
            .gate = ref.readShared(processWorkAdmissionGateProvider)};
        return std::make_shared<SourceLiveWatchProcessor>(std::move(ports), newSourceExecutionRuntimeOwnerId());
    });

} // namespace korvel
