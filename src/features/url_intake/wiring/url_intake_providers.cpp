/*
 * Wires the URL intake: the home download controller, the notifier of its field error, and the
 * clipboard chain of reader, monitor, radar, paste and pick-up. The controller stands on the road,
 * the prompter and the ports; paste and pick-up act through that controller, while the radar needs
 * only the monitor, the previews and the settings. The home screen and the executions may be
 * absent, so they are looked up through LinkedPart and have substitutes. The controller, monitor
 * and radar are ended when their providers are disposed.
 */
#include "features/url_intake/wiring/url_intake_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "features/executions/domain/execution_engine_port.h"
#include "features/executions/domain/no_executions.h"
#include "features/extraction/wiring/extraction_history_port_provider.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/url_intake/presentation/clipboard_monitor_service.h"
#include "features/url_intake/presentation/clipboard_paste.h"
#include "features/url_intake/presentation/clipboard_pick_up.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/controller_url_field_text.h"
#include "features/url_intake/wiring/intake_ports.h"
#include "features/download_submission/data/download_road.h"
#include "features/download_submission/wiring/download_submitter_providers.h"

#include <stdexcept>

namespace korvel {

namespace {

// Without the home screen linked in: every dialog answered as dismissed.
class DismissingPrompter final : public IntakePrompter, public InertPort {};

} // namespace

const Provider<IntakePrompter>
    homeDownloadPrompterProvider(QStringLiteral("homeDownloadPrompterProvider"),
                                 [](ProviderRef& ref) -> std::shared_ptr<IntakePrompter> {
                                     if (const auto* screen = LinkedPart<IntakePrompter>::linked())
                                         return screen->build(ref);
                                     // The lambda names its return type because its two branches
                                     // yield different pointer types, which deduction would
                                     // reject.
                                     return std::make_shared<DismissingPrompter>();
                                 });

const Provider<HomeDownloadController>
    homeDownloadControllerProvider(QStringLiteral("homeDownloadControllerProvider"), [](ProviderRef& ref) {
        // Built first, because the engine further down works over this road and the controller is
        // handed the same shared object.
        const std::shared_ptr<DownloadRoad> road = ref.watchShared(downloadRoadProvider);
        const std::shared_ptr<IntakePrompter> prompter = ref.watchShared(homeDownloadPrompterProvider);
        IntakePorts ports = intakePortsFrom(ref);
        // The engine works over the road built above; a process that links no
        // executions hands its controller an acceptor that says so.
        const auto* executions = LinkedPart<ExecutionEnginePort>::linked();
        const std::shared_ptr<ExecutionEnginePort> engine = executions ? executions->build(ref) : nullptr;
        // The cast gives the conditional a common type, since a pointer to the engine and one to
        // NoExecutions do not convert to each other.
        auto controller = std::make_shared<HomeDownloadController>(
            road, engine ? std::shared_ptr<ExecutionAcceptor>(engine) : std::make_shared<NoExecutions>(),
            prompter, std::move(ports));
        // From its first start on, whatever screen is built yet.
        if (engine) {
            controller->showExecutionNotices(*engine);
        }
        // Ending is tied to the provider and not to the destructor, because others, such as the
        // pick-up, may still hold the controller at that point.
        return endedAtDispose(ref, std::move(controller), &HomeDownloadController::dispose);
    });

const Provider<UrlFieldErrorNotifier> urlFieldErrorProvider(QStringLiteral("urlFieldErrorProvider"),
                                                             [](ProviderRef&) {
                                                                 return std::make_shared<UrlFieldErrorNotifier>();
                                                             });

const Provider<ClipboardTextReader> clipboardTextReaderProvider(QStringLiteral("clipboardTextReaderProvider"),
                                                                [](ProviderRef&) {
                                                                    return ClipboardTextReader::forThisDesktop();
                                                                });

const Provider<ClipboardMonitorService>
    clipboardMonitorServiceProvider(QStringLiteral("clipboardMonitorServiceProvider"), [](ProviderRef& ref) {
        auto monitor = std::make_shared<ClipboardMonitorService>(
            std::make_unique<QtClipboardSource>(ref.readShared(clipboardTextReaderProvider)),
            ref.readShared(clockProvider));
        return endedAtDispose(ref, std::move(monitor), &ClipboardMonitorService::dispose);
    });

const Provider<ClipboardRadarNotifier>
    clipboardRadarProvider(QStringLiteral("clipboardRadarProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<ClipboardPreviewCoordinator> previews = ref.readShared(clipboardPreviewCoordinatorProvider);
        const std::shared_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        // The connection made below belongs to the settings notifier, so a strong pointer captured
        // there would make the notifier keep itself alive.
        const std::weak_ptr<SettingsNotifier> weakSettings = settings;
        auto radar = std::make_shared<ClipboardRadarNotifier>(
            ref.readShared(clipboardMonitorServiceProvider), previews,
            [weakSettings]() -> QCoro::Task<> {
                // Locking happens before the first suspension, and the local strong pointer then
                // keeps the notifier alive until the save ends. If the settings are already gone,
                // nothing is saved and the task simply completes.
                if (const auto notifier = weakSettings.lock()) {
                    auto saving = notifier->set(Settings::autoClipboardDetection, false);
                    co_await std::move(saving);
                }
            });
        ClipboardRadarNotifier* raw = radar.get();
        // `raw` is also the connection's context object, so Qt drops the connection when the radar
        // is destroyed and the lambda cannot run on a dangling pointer.
        QObject::connect(settings.get(), &StateNotifierBase::stateChanged, raw, [raw, weakSettings] {
            if (const auto notifier = weakSettings.lock()) {
                raw->setEnabled(notifier->state().autoClipboardDetection);
            }
        });
        // The signal reports changes only, so the present setting is applied once by hand;
        // otherwise the radar would ignore it until the setting next changed.
        raw->setEnabled(settings->state().autoClipboardDetection);
        ref.onDispose([raw] { raw->shutdown(); });
        return radar;
    });

const Provider<ClipboardPaste>
    clipboardPasteProvider(QStringLiteral("clipboardPasteProvider"), [](ProviderRef& ref) {
        return std::make_shared<ClipboardPaste>(
            ref.readShared(clipboardTextReaderProvider),
            std::make_shared<ControllerUrlFieldText>(ref.watchShared(homeDownloadControllerProvider)),
            ref.readShared(clipboardRadarProvider), ref.watchShared(extractionHistoryPortProvider));
    });

const Provider<ClipboardPickUp> clipboardPickUpProvider(QStringLiteral("clipboardPickUpProvider"), [](ProviderRef& ref) {
    const std::shared_ptr<HomeDownloadController> controller = ref.watchShared(homeDownloadControllerProvider);
    // The settings come from the road's own ports and are not built anew, so the pick-up and the
    // road read one object.
    return std::make_shared<ClipboardPickUp>(
        ref.readShared(clipboardTextReaderProvider), std::make_shared<ControllerUrlFieldText>(controller),
        ref.watchShared(clipboardPasteProvider), ref.readShared(clipboardRadarProvider),
        controller->road().ports().settings, controller);
});

} // namespace korvel
