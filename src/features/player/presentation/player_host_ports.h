#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class MediaPlayer;

// Makes the players every surface of the main window plays in.
class PlayerFactory {
public:
    virtual ~PlayerFactory() = default;
    virtual std::shared_ptr<MediaPlayer> create(bool hardwareDecode) = 0;
};

// The user's playback settings as they stand now.
class PlayerSettings {
public:
    virtual ~PlayerSettings() = default;
    virtual bool hardwareDecodeEnabled() const = 0;
    // Whether playback goes on while the main window is hidden or unfocused.
    virtual bool backgroundAudioEnabled() const = 0;
};

// The main window as its players see it.
class PlayerHostWindow {
public:
    virtual ~PlayerHostWindow() = default;
    // Brings the window forward, showing it first when it is hidden.
    virtual QCoro::Task<> show() = 0;
    // Resumes after the window's next frame.
    virtual QCoro::Task<> endOfFrame() = 0;
    // Its bounds on screen; none while it is not shown.
    virtual std::optional<QRect> bounds() const = 0;
    // Toasts with a translated text.
    virtual void showError(const QString& message) = 0;
    virtual void showInfo(const QString& message) = 0;
};

// The right panel showing a download's detail: it follows the download that
// the floating players move on to.
class PlaybackFollower {
public:
    virtual ~PlaybackFollower() = default;
    virtual void follow(const DownloadEntity& download) = 0;
};

} // namespace korvel
