#pragma once

#include "core/providers/provider.h"
#include "features/source_execution/data/source_execution_notification_presenter.h"

#include <QString>
#include <memory>

namespace korvel {

class ProcessWorkAdmissionGate;
class ProviderContainer;
class SourceExecutionCommandService;
class SourceExecutionNotificationDeliveryService;
class SourceExecutionRepository;
class SourceLiveWatchProcessor;
class PermitPool;
class YtDlpLiveMetadataProbe;

// The preparation permits that preparation steps and the live watch share (2),
// and the live probe permit that the live watch takes first (1).
extern const Provider<PermitPool> sourcePreparationPermitPoolProvider;
extern const Provider<PermitPool> sourceLiveProbePermitPoolProvider;

// A fresh command service over the application database, the process's work
// admission gate and a destination check that writes a test file.
std::shared_ptr<SourceExecutionCommandService> createSourceExecutionCommandService(ProviderContainer& container);
// The same over a given repository and gate.
std::shared_ptr<SourceExecutionCommandService>
createSourceExecutionCommandService(std::shared_ptr<SourceExecutionRepository> repository,
                                    std::shared_ptr<ProcessWorkAdmissionGate> gate);

// The desktop's part of execution notifications. Unbound: the in-app entry
// only, and opening an execution goes to the home screen.
extern const Provider<SourceExecutionDesktop> sourceExecutionDesktopProvider;
extern const Provider<SourceExecutionNotificationDeliveryService> sourceExecutionNotificationDeliveryProvider;

// The live metadata probe over the process's yt-dlp engine.
extern const Provider<YtDlpLiveMetadataProbe> sourceLiveMetadataProbeProvider;
// The one live watch processor of the process.
extern const Provider<SourceLiveWatchProcessor> sourceLiveWatchProcessorProvider;

// "app-" followed by a version 4 UUID.
QString newSourceExecutionRuntimeOwnerId();

} // namespace korvel
