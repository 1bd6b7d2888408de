#pragma once

#include "core/providers/provider.h"

namespace korvel {

class CrashSignalLines;
class CrashSignalsController;
class DownloadStatusWatch;

// The messages timeline the crash signals write to: the support side's
// local timeline.
extern const Provider<CrashSignalLines> crashSignalLinesProvider;

// The crash signals of the main window, over the preference store, the
// consent switches, the backend facade, analytics and the process's outbox.
extern const Provider<CrashSignalsController> crashSignalsControllerProvider;

// The status rows of the downloads notifier's list, brought up to date on
// each of its changes: one watch for the crash signals and the incidents,
// so a long history is read and kept once.
extern const Provider<DownloadStatusWatch> downloadStatusWatchProvider;

} // namespace korvel
