#pragma once

#include "features/studio/domain/studio_ports.h"

#include <memory>

namespace korvel {

class ConversionQueueNotifier;
class ConversionRepository;
class ProbeMediaUseCase;

// The studio's jobs on the conversion queue and its repository's logs.
std::shared_ptr<StudioJobs> queueStudioJobs(std::shared_ptr<ConversionQueueNotifier> queue,
                                            std::shared_ptr<ConversionRepository> repository);
// The studio's probes through the conversion engine's ffprobe.
std::shared_ptr<StudioProbe> engineStudioProbe(std::shared_ptr<ProbeMediaUseCase> probe);

} // namespace korvel
