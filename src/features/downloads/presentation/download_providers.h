#pragma once

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace korvel {

class ProviderRef;
class ConnectivityService;
class DownloadCommandPort;
class DownloadNetworkProbe;
class DownloadStartupRecoveryStep;
class DownloadVaultPort;
class RatingTriggerNotifier;
class SortingRuleRepository;
class SortingRulesNotifier;
struct DownloadNotificationMessage;
class DownloadTransitionEffects;
class DownloadsNotifier;
class ExtractionNotifier;
class FilterNotifier;
class FilterPersistenceService;
class FilteredDownloads;
class VaultRoutingGate;

// The use cases behind pause, resume, cancel and delete and the repository's
// bulk writes; stop-and-save is refused with a readable error.
extern const Provider<DownloadCommandPort> downloadCommandPortProvider;
// Telemetry, notifications and completion actions; none by default.
extern const Provider<DownloadTransitionEffects> downloadTransitionEffectsProvider;
// The desktop's toasts: shown while the main window is not focused; a click
// opens home and, for a single download ("downloadId" in the metadata), its
// detail panel.
class DownloadSystemNotifications {
public:
    virtual ~DownloadSystemNotifications() = default;
    virtual QCoro::Task<bool> isWindowFocused() = 0;
    virtual QCoro::Task<> show(DownloadNotificationMessage message) = 0;
    virtual QCoro::Task<> dismiss(QString id) = 0;
};
extern const Provider<std::shared_ptr<DownloadSystemNotifications>> downloadSystemNotificationsProvider;

// The encrypted vault that downloads may be saved into (defined with the
// vault's download binding); without one no download goes to a vault.
extern const Provider<std::shared_ptr<DownloadVaultPort>> downloadVaultProvider;
// The vault's part of whether a row may start, over that vault; the queue's
// dispatch gate (both defined beside the downloads notifier).
extern const Provider<VaultRoutingGate> vaultRoutingGateProvider;

// The recovery of interrupted rows the notifier waits for before it trusts
// the table.
extern const Provider<DownloadStartupRecoveryStep> downloadStartupRecoveryProvider;

extern const Provider<SortingRuleRepository> sortingRuleRepositoryProvider;
extern const Provider<SortingRulesNotifier> sortingRulesProvider;
extern const Provider<RatingTriggerNotifier> ratingTriggerProvider;

// Lives as long as the container; settings changes never rebuild it. It and
// the views over it are defined in downloads_wiring, above the vault port.
extern const Provider<DownloadsNotifier> downloadsNotifierProvider;
// The one interactive extraction of the process; a rebuilt extraction use
// case rebuilds it, idle.
extern const Provider<ExtractionNotifier> extractionProvider;

extern const Provider<FilterPersistenceService> filterPersistenceServiceProvider;
extern const Provider<FilterNotifier> filterProvider;
extern const Provider<FilteredDownloads> filteredDownloadsProvider;

} // namespace korvel
