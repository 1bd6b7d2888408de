#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QMap>
#include <QString>
#include <optional>

namespace korvel {

enum class AppNotificationType {
    downloadStarted,
    downloadComplete,
    downloadFailed,
    ytdlpUpdateCompleted,
    ytdlpUpdateFailed,
    ffmpegUpdateCompleted,
    ffmpegUpdateFailed,
    qualityFallbackApplied,
    ticketReply,
    youtubeNewVideo,
    followingNewUpload,
    appUpdateNotApplied,
};

QString toString(AppNotificationType type);
// An unknown name is a completed download.
AppNotificationType appNotificationTypeFromString(const QString& name);

// One entry of the in-app notification centre.
struct AppNotification {
    QString id;
    AppNotificationType type = AppNotificationType::downloadComplete;
    QString title;
    QString body;
    Instant timestamp;
    bool isRead = false;
    // What the entry refers to ("ticketId", "executionId"...).
    std::optional<QMap<QString, QString>> metadata;

    Json toJson() const;
    // Throws std::invalid_argument for a missing or mistyped member or a bad timestamp.
    static AppNotification fromJson(const Json& json);
    bool operator==(const AppNotification&) const = default;
};

// Local date and time without a zone, with milliseconds (and microseconds
// when not zero). Parsing gives none for any other form.
QString localTimestampText(Instant instant);
std::optional<Instant> parseLocalTimestamp(const QString& text);

} // namespace korvel
