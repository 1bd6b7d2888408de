/*
 * Assembles the two views shown under a failed download from the providers they depend on. A set
 * of current-value readers is made once from the container, and each create function calls them at
 * that moment, so a view gets the objects in force when it is made. Both functions first reduce
 * the download to a failed row, whose id and code then select the values that belong to it. The
 * button actions hold their targets weakly and do nothing once one is gone.
 */
#include "features/incidents/wiring/incident_view_providers.h"

#include "core/config/app_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/incidents/data/failure_advice_notifier.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/incidents/data/incident_rows.h"
#include "features/incidents/data/incident_seen_recorder.h"
#include "features/incidents/data/incident_watcher.h"
#include "features/incidents/domain/incident_providers.h"
#include "features/incidents/presentation/failure_advice_model.h"
#include "features/incidents/presentation/incident_actions.h"
#include "features/incidents/presentation/incident_texts.h"
#include "features/incidents/presentation/support_failure_section_model.h"
#include "features/incidents/domain/incident_card_providers.h"
#include "features/incidents/wiring/incident_watcher_provider.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/support_providers.h"

namespace korvel {

const Provider<IncidentSeenRecorder> incidentSeenRecorderProvider(
    QStringLiteral("incidentSeenRecorderProvider"), [](ProviderRef& ref) {
        // The text function is handed in from the presentation side, so the recorder in the data
        // layer need not include it.
        return std::make_shared<IncidentSeenRecorder>(ref.watchShared(supportLocalProvider), ref.watchShared(clockProvider),
                                                      correctionOldText);
    });

FailureViewSources FailureViewSources::of(ProviderContainer& container)
{
    return {.local = CurrentValue(container, supportLocalProvider),
            .rows = CurrentValue(container, incidentRowsProvider),
            .feed = CurrentValue(container, incidentFeedProvider),
            .messagesEnabled = CurrentValue(container, messagesEnabledProvider),
            .signInSuppressed = CurrentFamilyValue(container, signInSuppressedProvider),
            .watcher = CurrentValue(container, incidentWatcherProvider),
            .panel = CurrentValue(container, messagesPanelProvider),
            .recorder = CurrentValue(container, incidentSeenRecorderProvider),
            .clock = CurrentValue(container, clockProvider),
            .faqFocus = CurrentValue(container, supportFaqFocusProvider),
            .navigation = CurrentValue(container, navigationProvider),
            .cardAdvice = CurrentFamilyValue(container, cardAdviceProvider),
            .advice = CurrentValue(container, failureAdviceProvider)};
}

SupportFailureSectionModel* createSupportFailureSection(const FailureViewSources& views,
                                                        const DownloadEntity& download, QObject* parent)
{
    const FailedRow row = failedRowOf(download);
    SupportFailureSectionModel::Sources sources;
    sources.local = views.local();
    sources.rows = views.rows();
    sources.feed = views.feed();
    sources.messagesEnabled = views.messagesEnabled();
    // Two steps: the first call picks the family member for this failure's id, the second reads
    // its cell. The cell goes to the model, not its present bool, so the model can follow later
    // changes.
    sources.signInSuppressed = views.signInSuppressed(row.id)();
    sources.watcher = views.watcher();
    sources.panel = views.panel();
    sources.recorder = views.recorder();
    sources.clock = views.clock();
    sources.appVersion = AppConstants::version();
    sources.os = thisSystemLabel();
    return new SupportFailureSectionModel(std::move(sources), row, parent);
}

FailureAdviceModel* createFailureAdvice(const FailureViewSources& views, const DownloadEntity& download,
                                        QObject* parent)
{
    const FailedRow row = failedRowOf(download);
    // A code string that names no known error gives no code and therefore no default advice id.
    // The card is still looked up, because the raw string remains part of the key.
    const std::optional<DownloadErrorCode> code = downloadErrorCodeFromString(row.code);
    const std::optional<QString> defaultId = code ? defaultAdviceId(*code) : std::nullopt;
    // Built from the creation time and the id together, and used below both to find the card's
    // cell and by the model itself; the two must stay the same key.
    const QString downloadKey = buildDownloadTelemetryKey(download.createdAt, download.id);

    FailureAdviceModel::Actions actions;
    const std::weak_ptr<IncidentRows> rows = views.rows();
    const std::weak_ptr<MessagesPanelNotifier> panel = views.panel();
    const std::weak_ptr<SupportLocalNotifier> local = views.local();
    // The row is copied, so the action still knows its failure after the download has changed or
    // left the list. The facts are read at the press, so those recorded after the view was made
    // are included.
    actions.talkToPerson = [rows, panel, local, row] {
        const auto failures = rows.lock();
        const auto messages = panel.lock();
        const auto support = local.lock();
        if (!failures || !messages || !support)
            return;
        openTalkToPerson(*failures, *messages, row, support->state().failureFacts(row.id));
    };
    const std::weak_ptr<StateCell<QString>> faqFocus = views.faqFocus();
    const std::weak_ptr<NavigationNotifier> navigation = views.navigation();
    // Opening help needs both the focused question and the navigation, so with either gone neither
    // is touched.
    actions.openHelp = [faqFocus, navigation](const QString& adviceId) {
        const auto focus = faqFocus.lock();
        const auto shell = navigation.lock();
        if (focus && shell)
            openAdviceHelp(*focus, *shell, adviceId);
    };
    // The model gets the cell for this one card as well as the notifier behind all cards: the
    // first is what it shows, the second is shared with every other card.
    return new FailureAdviceModel(views.cardAdvice({defaultId, downloadKey, row.code})(), views.advice(), downloadKey,
                                  row.code, std::move(actions), parent);
}

} // namespace korvel
