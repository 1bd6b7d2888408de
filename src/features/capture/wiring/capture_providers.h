#pragma once

#include "core/providers/provider.h"
#include "features/capture/presentation/capture_mailboxes.h"
#include "features/capture/presentation/floating_window.h"

namespace korvel {

class CaptureDownloadCoordinator;
class CaptureOutputSummaryNotifier;

extern const Provider<CaptureDownloadMailbox> pendingCaptureDownloadProvider;
extern const Provider<CaptureTextMailbox> pendingCapturePlaySavedFileProvider;
extern const Provider<CaptureTextMailbox> pendingCaptureOpenInAppProvider;
extern const Provider<FloatingWindowSlot> floatingWindowProvider;
extern const Provider<CaptureDownloadCoordinator> captureDownloadCoordinatorProvider;
extern const Provider<CaptureOutputSummaryNotifier> captureOutputSummaryProvider;

} // namespace korvel
