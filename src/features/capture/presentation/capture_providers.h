#pragma once

#include "core/providers/provider.h"
#include "features/capture/domain/capture_download_request.h"
#include "core/providers/mailbox.h"
#include "features/capture/presentation/floating_window.h"

namespace korvel {

class CaptureDownloadCoordinator;

// The popup's requests on their way to the shell.
using CaptureDownloadMailbox = Mailbox<CaptureDownloadRequest>;
// A saved file's path, or a URL to open in the application.
using CaptureTextMailbox = Mailbox<QString>;

extern const Provider<CaptureDownloadMailbox> pendingCaptureDownloadProvider;
extern const Provider<CaptureTextMailbox> pendingCapturePlaySavedFileProvider;
extern const Provider<CaptureTextMailbox> pendingCaptureOpenInAppProvider;
extern const Provider<FloatingWindowSlot> floatingWindowProvider;
extern const Provider<CaptureDownloadCoordinator> captureDownloadCoordinatorProvider;

} // namespace korvel
