#pragma once

#include "core/providers/provider.h"

namespace korvel {

class BackendClient;
class ErrorReporterService;

// The reporter of the main window: it follows the crash-report consent and
// queues reports in the process's outbox until the backend is wired.
extern const Provider<ErrorReporterService> errorReporterServiceProvider;

// Rebuilt (the old one disposed) when the credential store is replaced.
extern const Provider<BackendClient> backendClientProvider;

} // namespace korvel
