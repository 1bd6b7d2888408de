#pragma once

#include "core/providers/provider.h"

namespace korvel {

class AcceptedClipboardSourceUrlsNotifier;
class DownloadUrlIdentityIndexNotifier;
class PendingClipboardKeepAfterDownloadNotifier;
class PendingExtractionHistoryNotifier;
class SerialWorker;

// The thread of its own that the index of the downloads' URLs is built on.
extern const Provider<SerialWorker> downloadUrlIndexBuilderProvider;
extern const Provider<DownloadUrlIdentityIndexNotifier> downloadUrlIdentityIndexProvider;
extern const Provider<AcceptedClipboardSourceUrlsNotifier> acceptedClipboardSourceUrlsProvider;
extern const Provider<PendingExtractionHistoryNotifier> pendingExtractionHistoryProvider;
extern const Provider<PendingClipboardKeepAfterDownloadNotifier> pendingClipboardKeepAfterDownloadProvider;

} // namespace korvel
