#pragma once

#include "core/providers/provider.h"

class QObject;

namespace korvel {

class FailureAdviceModel;
class IncidentSeenRecorder;
class ProviderContainer;
class SupportFailureSectionModel;
struct DownloadEntity;

// One recorder for every incident note of the process, so a note opened
// twice in quick succession records its revision once.
extern const Provider<IncidentSeenRecorder> incidentSeenRecorderProvider;

// The views under a failed download, over the container's providers.
SupportFailureSectionModel* createSupportFailureSection(ProviderContainer& container, const DownloadEntity& download,
                                                        QObject* parent);
FailureAdviceModel* createFailureAdvice(ProviderContainer& container, const DownloadEntity& download, QObject* parent);

} // namespace korvel
