#pragma once

#include "features/download_model/domain/entities/video_preview.h"
#include "features/settings/domain/format_preset.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

// The download settings in force when the main window took a popup request.
// Two snapshots are the same when they hold the same preset object.
struct CapturePresetSnapshot {
    std::shared_ptr<const FormatPresetExtended> activePreset;
    bool useManualMode = false;
    bool operator==(const CapturePresetSnapshot&) const = default;
};

// A download the user asked for in the capture popup, on its way to the main window.
struct CaptureDownloadRequest {
    // The popup's id for the operation; results sent back carry it.
    std::optional<QString> operationId;
    // Its raw URL is the one to download.
    VideoPreview preview;
    std::optional<QString> presetKey;
    QDateTime requestedAt;
    // A background start, without the main window's flow.
    bool directDownload = false;
    // Filled in when the main window takes the request.
    std::optional<CapturePresetSnapshot> presetSnapshot;

    // A request that already carries a snapshot keeps it.
    CaptureDownloadRequest withPresetSnapshot(CapturePresetSnapshot snapshot) const;
    bool operator==(const CaptureDownloadRequest&) const = default;
};

} // namespace korvel
