#pragma once

#include "core/binaries/binary_download_progress.h"
#include "core/binaries/binary_update_history.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// Whether the user lets yt-dlp update itself; throws when the setting
// cannot be read.
class YtdlpAutoUpdateSetting {
public:
    virtual ~YtdlpAutoUpdateSetting() = default;

    virtual bool enabled() const = 0;
};

// Where no choice is stored: yt-dlp updates itself.
class YtdlpAutoUpdateOn final : public YtdlpAutoUpdateSetting {
public:
    bool enabled() const override { return true; }
};

// What a yt-dlp update attempt tells the rest of the application.
class YtdlpUpdateListener {
public:
    virtual ~YtdlpUpdateListener() = default;

    // The running attempt's latest download event, none when idle.
    virtual void progressChanged(const std::optional<BinaryDownloadProgress>& progress) = 0;
    // The yt-dlp version changed; readers of it read again.
    virtual void versionChanged() = 0;
    // An in-app notice: kind ("ytdlpUpdateCompleted" or "ytdlpUpdateFailed"), title and body.
    virtual void notice(const QString& kind, const QString& title, const QString& body) = 0;
};

// The yt-dlp self-update as its triggers see it.
class YtdlpUpdates {
public:
    virtual ~YtdlpUpdates() = default;

    // Never fails; a request while an attempt runs joins it.
    virtual QCoro::Task<void> run(bool urgent) = 0;
    // The recorded attempts of yt-dlp, newest first.
    virtual QList<BinaryUpdateRecord> history() const = 0;
};

} // namespace korvel
