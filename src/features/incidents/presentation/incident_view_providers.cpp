/*
 * Builds the two view models that sit under a failed download, along with the provider of the
 * recorder that incident notes share. Both factory functions first reduce the download to a
 * FailedRow and then collect what the model needs from the container. The failure section receives
 * shared ownership of its sources, while the advice model gets callbacks that hold their targets
 * weakly and look them up at the moment of use.
 */
#include "features/incidents/presentation/incident_view_providers.h"

#include "core/config/app_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/incidents/data/failure_advice_notifier.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/incidents/data/incident_providers.h"
#include "features/incidents/data/incident_rows.h"
#include "features/incidents/data/incident_seen_recorder.h"
#include "features/incidents/data/incident_watcher.h"
#include "features/incidents/presentation/failure_advice_model.h"
#include "features/incidents/presentation/incident_actions.h"
#include "features/incidents/providers/incident_texts.h"
#include "features/incidents/presentation/support_failure_section_model.h"
#include "features/incidents/providers/incident_card_providers.h"
#include "features/incidents/providers/incident_watcher_provider.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/data/support_providers.h"

namespace korvel {

const Provider<IncidentSeenRecorder> incidentSeenRecorderProvider(
    QStringLiteral("incidentSeenRecorderProvider"), [](ProviderRef& ref) {
        // The wording of a correction is handed in as a function, so the recorder in the data
        // layer does not have to include the presentation texts.
        return std::make_shared<IncidentSeenRecorder>(ref.watchShared(supportLocalProvider), ref.watchShared(clockProvider),
                                                      correctionOldText);
    });

SupportFailureSectionModel* createSupportFailureSection(ProviderContainer& container, const DownloadEntity& download,
                                                        QObject* parent)
{
    // The model keeps this row by value, so it does not depend on the download entity after the
    // call.
    const FailedRow row = failedRowOf(download);
    SupportFailureSectionModel::Sources sources;
    sources.local = container.readShared(supportLocalProvider);
    sources.rows = container.readShared(incidentRowsProvider);
    sources.feed = container.readShared(incidentFeedProvider);
    sources.messagesEnabled = container.readShared(messagesEnabledProvider);
    // This cell is keyed by the row, so each section follows the sign-in state of its own failure,
    // while the other sources are common to all sections.
    sources.signInSuppressed = container.readShared(signInSuppressedProvider(row.id));
    sources.watcher = container.readShared(incidentWatcherProvider);
    sources.panel = container.readShared(messagesPanelProvider);
    sources.recorder = container.readShared(incidentSeenRecorderProvider);
    sources.clock = container.readShared(clockProvider);
    sources.appVersion = AppConstants::version();
    sources.os = thisSystemLabel();
    // The caller gets a raw pointer that belongs to `parent`; with a null parent the caller has to
    // delete it.
    return new SupportFailureSectionModel(std::move(sources), row, parent);
}

FailureAdviceModel* createFailureAdvice(ProviderContainer& container, const DownloadEntity& download, QObject* parent)
{
    const FailedRow row = failedRowOf(download);
    // A code text that maps to no known error leaves `defaultId` empty. The raw text still goes to
    // the model and to the advice lookup, so advice can be matched by text alone.
    const std::optional<DownloadErrorCode> code = downloadErrorCodeFromString(row.code);
    const std::optional<QString> defaultId = code ? defaultAdviceId(*code) : std::nullopt;
    const QString downloadKey = buildDownloadTelemetryKey(download.createdAt, download.id);

    FailureAdviceModel::Actions actions;
    // The model stores these callbacks for as long as it lives, so weak pointers keep a view from
    // prolonging the life of the notifiers.
    const std::weak_ptr<IncidentRows> rows = container.readShared(incidentRowsProvider);
    const std::weak_ptr<MessagesPanelNotifier> panel = container.readShared(messagesPanelProvider);
    const std::weak_ptr<SupportLocalNotifier> local = container.readShared(supportLocalProvider);
    actions.talkToPerson = [rows, panel, local, row] {
        const auto failures = rows.lock();
        const auto messages = panel.lock();
        const auto support = local.lock();
        // All three targets are needed to open the conversation, so the request is dropped as a
        // whole when one of them is gone.
        if (!failures || !messages || !support)
            return;
        // The facts are read at the click and not when the model is built, so facts stored in the
        // meantime are included.
        openTalkToPerson(*failures, *messages, row, support->state().failureFacts(row.id));
    };
    const std::weak_ptr<StateCell<QString>> faqFocus = container.readShared(supportFaqFocusProvider);
    const std::weak_ptr<NavigationNotifier> navigation = container.readShared(navigationProvider);
    // Opening help takes two steps, setting the focused topic and navigating, so both targets must
    // still exist or neither step happens.
    actions.openHelp = [faqFocus, navigation](const QString& adviceId) {
        const auto focus = faqFocus.lock();
        const auto shell = navigation.lock();
        if (focus && shell)
            openAdviceHelp(*focus, *shell, adviceId);
    };
    // The advice cell is looked up by default advice, download key and error code together; two
    // downloads with the same code therefore still have separate cells.
    return new FailureAdviceModel(container.readShared(cardAdviceProvider({defaultId, downloadKey, row.code})),
                                  container.readShared(failureAdviceProvider), downloadKey, row.code,
                                  std::move(actions), parent);
}

} // namespace korvel
