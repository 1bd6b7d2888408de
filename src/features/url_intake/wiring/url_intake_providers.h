#pragma once

#include "core/providers/provider.h"
#include "features/download_submission/wiring/download_submitter_providers.h"
#include "features/url_intake/presentation/clipboard_paste.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/search_suggestions_notifier.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

class ClipboardMonitorService;
class ClipboardTextReader;
class IntakePrompter;

// What the home flows show and ask: the home screen's own view, linked in
// by home's wiring; a process without it answers every dialog as dismissed.
extern const Provider<IntakePrompter> homeDownloadPrompterProvider;

// The clipboard's text, read off the GUI thread on X11; the watcher, the
// paste and the pick-up share it.
extern const Provider<ClipboardTextReader> clipboardTextReaderProvider;
// The clipboard watcher shared by floating capture and the radar.
extern const Provider<ClipboardMonitorService> clipboardMonitorServiceProvider;

} // namespace korvel
