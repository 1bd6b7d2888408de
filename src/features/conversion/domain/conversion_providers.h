#pragma once

#include "core/providers/provider.h"

#include <QString>
#include <functional>

namespace korvel {

class ConversionConfigNotifier;
class ConversionQueueNotifier;
class ConversionRepository;
class DeepFilterService;
class WhisperService;
class ProbeMediaUseCase;

// Where the queue's system notifications go; the desktop integration binds
// it, and without it the queue notifies nobody.
struct ConversionNotices {
    std::function<void(const QString& title, const QString& body, std::function<void()> onOpen)> show;
};

extern const Provider<ConversionNotices> conversionNoticesProvider;
// The process-wide conversion configuration the player's quick edits build.
extern const Provider<ConversionConfigNotifier> conversionConfigProvider;
extern const Provider<DeepFilterService> deepFilterServiceProvider;
extern const Provider<WhisperService> whisperServiceProvider;
extern const Provider<ConversionRepository> conversionRepositoryProvider;
extern const Provider<ConversionQueueNotifier> conversionQueueProvider;
extern const Provider<ProbeMediaUseCase> probeMediaUseCaseProvider;

} // namespace korvel
