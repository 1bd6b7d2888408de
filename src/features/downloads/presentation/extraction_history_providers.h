#pragma once

#include "core/providers/provider.h"

namespace korvel {

class AcceptedClipboardSourceUrlsNotifier;
class DownloadUrlIdentityIndexNotifier;
class ExtractionCache;
class ExtractionHistoryNotifier;
class PendingClipboardKeepAfterDownloadNotifier;
class PendingExtractionHistoryNotifier;
class SerialWorker;

// The store of recent extraction results, in its own file beside the
// preferences. It survives a rebuild of the history.
extern const Provider<ExtractionCache> extractionCacheProvider;
// The history over the store; rebuilt (empty, loading again) with the yt-dlp
// engine, whose attempt policy decides which YouTube results are reused.
extern const Provider<ExtractionHistoryNotifier> extractionHistoryProvider;
// The thread of its own that the index of the downloads' URLs is built on.
extern const Provider<SerialWorker> downloadUrlIndexBuilderProvider;
extern const Provider<DownloadUrlIdentityIndexNotifier> downloadUrlIdentityIndexProvider;
extern const Provider<AcceptedClipboardSourceUrlsNotifier> acceptedClipboardSourceUrlsProvider;
extern const Provider<PendingExtractionHistoryNotifier> pendingExtractionHistoryProvider;
extern const Provider<PendingClipboardKeepAfterDownloadNotifier> pendingClipboardKeepAfterDownloadProvider;

} // namespace korvel
