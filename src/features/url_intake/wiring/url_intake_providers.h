#pragma once

#include "core/providers/provider.h"
#include "features/url_intake/presentation/clipboard_paste.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/home_search_suggestions_notifier.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

class ClipboardMonitorService;
class ClipboardPreviewCoordinator;
class ClipboardTextReader;
class DownloadRoad;
class HomeDownloadPrompter;
class TikTokDownloadProfileNotifier;
class TikTokDownloadProfileRepository;

// What the home flows show and ask: the home screen's own view, linked in
// by home's wiring; a process without it answers every dialog as dismissed.
extern const Provider<HomeDownloadPrompter> homeDownloadPrompterProvider;
// The download road every start goes through, the URL field's and the
// durable executions'; lives as long as the container.
extern const Provider<DownloadRoad> downloadRoadProvider;

// The remembered TikTok outputs in the preference store, and the profile
// automatic starts of a TikTok post take.
extern const Provider<TikTokDownloadProfileRepository> tiktokDownloadProfileRepositoryProvider;
extern const Provider<TikTokDownloadProfileNotifier> tiktokDownloadProfileProvider;

// The clipboard's text, read off the GUI thread on X11; the watcher, the
// paste and the pick-up share it.
extern const Provider<ClipboardTextReader> clipboardTextReaderProvider;
// The clipboard watcher shared by floating capture and the radar.
extern const Provider<ClipboardMonitorService> clipboardMonitorServiceProvider;
// Light previews of URLs; until a preview service is bound a preview carries
// the site and no fetched metadata.
extern const Provider<ClipboardPreviewCoordinator> clipboardPreviewCoordinatorProvider;

} // namespace korvel
