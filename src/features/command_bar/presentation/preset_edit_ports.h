#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcorotask.h>

namespace korvel {

// Chooses a download folder starting from the wanted one; none when the user
// cancelled or the owning view went away. May throw.
class PresetFolderChooser {
public:
    virtual ~PresetFolderChooser() = default;
    virtual QCoro::Task<std::optional<QString>> chooseFolder(std::optional<QString> wanted,
                                                             QPointer<QObject> owner) = 0;
};

// Whether a file can be made in a folder.
class FolderWritableCheck {
public:
    virtual ~FolderWritableCheck() = default;
    virtual QCoro::Task<bool> canWrite(QString folder) = 0;
};

// Shows a translated error text to the user.
class ErrorToast {
public:
    virtual ~ErrorToast() = default;
    virtual void showError(const QString& message) = 0;
};

// Whether ffmpeg is known to be available; none while that is not known yet.
class FfmpegAvailability {
public:
    virtual ~FfmpegAvailability() = default;
    virtual std::optional<bool> ffmpegAvailable() const = 0;
};

} // namespace korvel
