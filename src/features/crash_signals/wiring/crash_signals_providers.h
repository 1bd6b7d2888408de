#pragma once

#include "core/providers/provider.h"

namespace korvel {

class CrashSignalLines;
class CrashSignalsController;

// The messages timeline the crash signals write to: the support side's
// local timeline.
extern const Provider<CrashSignalLines> crashSignalLinesProvider;

// The crash signals of the main window, over the preference store, the
// consent switches, the backend facade, analytics and the process's outbox.
extern const Provider<CrashSignalsController> crashSignalsControllerProvider;

} // namespace korvel
