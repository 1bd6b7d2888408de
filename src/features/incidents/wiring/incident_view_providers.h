#pragma once

#include "core/providers/current_value.h"
#include "core/providers/provider.h"
#include "features/incidents/domain/incident_card_providers.h"

class QObject;

namespace korvel {

class Clock;
class FailureAdviceModel;
class FailureAdviceNotifier;
class IncidentFeedNotifier;
class IncidentRows;
class IncidentSeenRecorder;
class IncidentWatcher;
class MessagesPanelNotifier;
class NavigationNotifier;
class ProviderContainer;
class SupportFailureSectionModel;
class SupportLocalNotifier;
struct DownloadEntity;

// One recorder for every incident note of the process, so a note opened
// twice in quick succession records its revision once.
extern const Provider<IncidentSeenRecorder> incidentSeenRecorderProvider;

// What the views under a failed download read, each as it is when a view is made.
struct FailureViewSources {
    CurrentValue<SupportLocalNotifier> local;
    CurrentValue<IncidentRows> rows;
    CurrentValue<IncidentFeedNotifier> feed;
    CurrentValue<StateCell<bool>> messagesEnabled;
    CurrentFamilyValue<StateCell<bool>, QString> signInSuppressed;
    CurrentValue<IncidentWatcher> watcher;
    CurrentValue<MessagesPanelNotifier> panel;
    CurrentValue<IncidentSeenRecorder> recorder;
    CurrentValue<Clock> clock;
    CurrentValue<StateCell<QString>> faqFocus;
    CurrentValue<NavigationNotifier> navigation;
    CurrentFamilyValue<StateCell<CardAdvice>, CardAdviceKey> cardAdvice;
    CurrentValue<FailureAdviceNotifier> advice;

    static FailureViewSources of(ProviderContainer& container);
};

// The views under a failed download.
SupportFailureSectionModel* createSupportFailureSection(const FailureViewSources& sources,
                                                        const DownloadEntity& download, QObject* parent);
FailureAdviceModel* createFailureAdvice(const FailureViewSources& sources, const DownloadEntity& download,
                                        QObject* parent);

} // namespace korvel
