#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

class ClipboardMonitorService;
class ClipboardPaste;
class ClipboardPreviewCoordinator;
class ClipboardRadarNotifier;
class ClipboardTextReader;
class DownloadRoad;
class HomeDownloadController;
class HomeDownloadPrompter;
class TikTokDownloadProfileNotifier;
class TikTokDownloadProfileRepository;
class UrlFieldErrorNotifier;

// What the home flows show and ask: the home screen's own view, linked in
// by home's wiring; a process without it answers every dialog as dismissed.
extern const Provider<HomeDownloadPrompter> homeDownloadPrompterProvider;
// The download road every start goes through, the URL field's and the
// durable executions'; lives as long as the container.
extern const Provider<DownloadRoad> downloadRoadProvider;
// The home screen's download flows; lives as long as the container.
extern const Provider<HomeDownloadController> homeDownloadControllerProvider;
// The message under the URL field.
extern const Provider<UrlFieldErrorNotifier> urlFieldErrorProvider;

// The remembered TikTok outputs in the preference store, and the profile
// automatic starts of a TikTok post take.
extern const Provider<TikTokDownloadProfileRepository> tiktokDownloadProfileRepositoryProvider;
extern const Provider<TikTokDownloadProfileNotifier> tiktokDownloadProfileProvider;

// The clipboard's text, read off the GUI thread on X11; the watcher and the
// home screen's checks share it.
extern const Provider<ClipboardTextReader> clipboardTextReaderProvider;
// The clipboard watcher shared by floating capture and the radar.
extern const Provider<ClipboardMonitorService> clipboardMonitorServiceProvider;
// Light previews of URLs; until a preview service is bound a preview carries
// the site and no fetched metadata.
extern const Provider<ClipboardPreviewCoordinator> clipboardPreviewCoordinatorProvider;
// Follows the setting "settings_auto_clipboard_detection" and previews copied media URLs.
extern const Provider<ClipboardRadarNotifier> clipboardRadarProvider;
// The clipboard's text into the home download controller's URL field, for
// the header's paste and the home screen's clipboard checks.
extern const Provider<ClipboardPaste> clipboardPasteProvider;

} // namespace korvel
