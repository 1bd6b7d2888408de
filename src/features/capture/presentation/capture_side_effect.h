/*
 * Names each thing capture can ask of the application as a small value type and joins them in one
 * variant, which CaptureService emits and CaptureSideEffectRouter takes apart. Types without
 * fields carry their whole meaning in the type. A new alternative also needs its own branch in the
 * router.
 */
#pragma once

#include "features/capture/domain/capture_download_request.h"

#include <QString>
#include <variant>

namespace korvel {

// One thing the application should do because of the popup or a copy.
struct StartDownloadRequested {
    CaptureDownloadRequest request;
};
struct ClipboardPreviewCaptured {
    VideoPreview preview;
};
struct OpenExternalUrl {
    QString url;
};
struct OpenInAppUrl {
    QString url;
};
struct OpenMainAppWindow {};
struct OpenCaptureSettings {};
struct ShowSnoozeToast {};
struct CapturePreferenceSaveFailed {};
struct OpenSavedFolder {
    QString path;
};
struct PlaySavedFile {
    QString path;
};
struct NotifyUrlDeduplicated {
    QString url;
};

using CaptureSideEffect =
    std::variant<StartDownloadRequested, ClipboardPreviewCaptured, OpenExternalUrl, OpenInAppUrl, OpenMainAppWindow,
                 OpenCaptureSettings, ShowSnoozeToast, CapturePreferenceSaveFailed, OpenSavedFolder, PlaySavedFile,
                 NotifyUrlDeduplicated>;

} // namespace korvel
