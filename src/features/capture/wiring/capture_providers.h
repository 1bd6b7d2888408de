/*
 * Declares the capture feature's entry points in the provider container. Other code asks the
 * container for an object by one of these constants, which are defined together in the matching
 * source file.
 */
#pragma once

#include "core/providers/provider.h"
#include "features/capture/presentation/capture_mailboxes.h"
#include "features/capture/presentation/floating_window.h"

namespace korvel {

// Declared only, which is enough to name the provider types; code that uses one of the objects has
// to include its class's header.
class CaptureDownloadCoordinator;
class CaptureLifecycleController;
class CaptureOutputSummaryNotifier;
class CapturePreferencesNotifier;
class CaptureService;
class CaptureSideEffectRouter;
class CaptureSnoozeStream;
class FloatingCaptureSettingsModel;
class LocalChildWindows;

// extern is needed because a namespace-level const is otherwise private to its source file, and
// the definitions could not be linked from elsewhere.
extern const Provider<CaptureDownloadMailbox> pendingCaptureDownloadProvider;
extern const Provider<CaptureTextMailbox> pendingCapturePlaySavedFileProvider;
extern const Provider<CaptureTextMailbox> pendingCaptureOpenInAppProvider;
// The child windows of this process, the capture popup among them.
extern const Provider<LocalChildWindows> captureChildWindowsProvider;
// The main window's handle on the popup.
extern const Provider<FloatingWindow> floatingWindowProvider;
extern const Provider<CaptureService> captureServiceProvider;
extern const Provider<CaptureSideEffectRouter> captureSideEffectRouterProvider;
extern const Provider<CaptureLifecycleController> captureLifecycleControllerProvider;
extern const Provider<CapturePreferencesNotifier> capturePreferencesNotifierProvider;
extern const Provider<CaptureSnoozeStream> captureSnoozeStreamProvider;
extern const Provider<FloatingCaptureSettingsModel> floatingCaptureSettingsProvider;
extern const Provider<CaptureDownloadCoordinator> captureDownloadCoordinatorProvider;
extern const Provider<CaptureOutputSummaryNotifier> captureOutputSummaryProvider;

} // namespace korvel
