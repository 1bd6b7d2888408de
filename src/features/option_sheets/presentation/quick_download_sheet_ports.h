#pragma once

#include "core/media/device_playback_support.h"
#include "features/settings/domain/format_preset.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The save folder as the quick download sheet shows and changes it.
class QuickDownloadFolders {
public:
    virtual ~QuickDownloadFolders() = default;
    // Free bytes of the volume that holds a folder, none when unknown; never on the UI thread.
    virtual QCoro::Task<std::optional<qint64>> freeBytes(QString folder) = 0;
    virtual QCoro::Task<bool> canWrite(QString folder) = 0;
    // The folder dialog under `title`, opened at `start`; none when dismissed.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString title, std::optional<QString> start) = 0;
};

// The toasts the sheet raises over the window.
class QuickDownloadToasts {
public:
    virtual ~QuickDownloadToasts() = default;
    virtual void showError(const QString& text) = 0;
    virtual void showWarning(const QString& text) = 0;
};

// Where a choice the person asked to remember is kept.
class QuickDownloadPresetMemory {
public:
    virtual ~QuickDownloadPresetMemory() = default;
    // Makes the preset the active one's working configuration, manual mode off.
    virtual QCoro::Task<> remember(FormatPresetExtended preset) = 0;
};

// The device's playback support, measured again while the sheet is open.
class QuickDownloadDevicePlayback {
public:
    virtual ~QuickDownloadDevicePlayback() = default;
    // None when it cannot be measured.
    virtual QCoro::Task<std::optional<DevicePlaybackSupport>> remeasure() = 0;
};

// The managed download folder of a brand whose downloads go into a library.
// The sheet asks only when the context says it uses library destinations.
class QuickDownloadLibraryDestination {
public:
    virtual ~QuickDownloadLibraryDestination() = default;
    // The folder a download goes to now; none when it cannot be had.
    virtual QCoro::Task<std::optional<QString>> load() = 0;
    // Makes a folder picked in the sheet the destination; false when it was refused.
    virtual QCoro::Task<bool> commit(QString folder) = 0;
};

} // namespace korvel
