#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// Lenient records of the support side: missing keys take defaults, times
// are read as UTC, list entries that are not objects are skipped. A value
// of another JSON type than the one a kept key has throws JsonFieldTypeError.
// `now` stands in for missing times that default to the current time.

struct SupportWindowDto {
    QString start;
    QString end;
    static SupportWindowDto fromJson(const Json& json);
};

struct IncidentFixDto {
    QString platform;
    QString engineMin;
    std::optional<QString> pythonMin;
    QDateTime at;
    static IncidentFixDto fromJson(const Json& json, const QDateTime& now);
};

struct IncidentCorrectionDto {
    qint64 rev = 0;
    QString field;
    QString was;
    static IncidentCorrectionDto fromJson(const Json& json);
};

struct IncidentDto {
    QString id;
    qint64 rev = 0;
    QString site;
    QString errorCode;
    QString state;
    QString cause;
    QString advice;
    bool signInUnlikely = false;
    qint64 band = 0;
    QDateTime publishedAt;
    QDateTime lastUpdateAt;
    std::optional<QDateTime> reopenedAt;
    QList<IncidentFixDto> fixed;
    QList<IncidentCorrectionDto> corrections;

    bool isFinished() const;
    static IncidentDto fromJson(const Json& json, const QDateTime& now);
};

struct IncidentFeedDto {
    QList<SupportWindowDto> supportHoursUtc;
    QList<IncidentDto> incidents;
    static IncidentFeedDto empty() { return {}; }
    static IncidentFeedDto fromJson(const Json& json, const QDateTime& now);
};

struct DeviceCardDto {
    QString site;
    QString errorCode;
    std::optional<QString> phase;
    qint64 failedCount = 0;
    std::optional<QDateTime> firstFailedAt;
    std::optional<QDateTime> lastFailedAt;
    std::optional<QString> appVersion;
    std::optional<QString> engineVersion;
    std::optional<QString> os;
    bool proxyInUse = false;
    std::optional<QString> videoTitle;

    static DeviceCardDto fromJson(const Json& json);
    // Clipped to the server's limits, optional keys left out.
    Json toJson() const;
};

struct ConversationMessageDto {
    QString id;
    QString author;
    std::optional<QString> authorName;
    QString kind;
    QString content;
    std::optional<DeviceCardDto> card;
    QDateTime createdAt;
    static ConversationMessageDto fromJson(const Json& json, const QDateTime& now);
};

struct ConversationThreadDto {
    QString id;
    std::optional<QString> incidentId;
    std::optional<QString> linkReason;
    QDateTime createdAt;
    QList<ConversationMessageDto> messages; // oldest first
    static ConversationThreadDto fromJson(const Json& json, const QDateTime& now);
};

struct MyIdeaDto {
    QString words;
    QString ladder;
    std::optional<QString> notPlanned;
    std::optional<QString> shippedIn;
    bool grouped = false;
    qint64 peopleBand = 0;
    static MyIdeaDto fromJson(const Json& json);
};

// At most `limit` code points; longer texts keep limit - 1 and end with "…".
QString clipToServerLimit(const QString& text, int limit);
// The newest message from "team" or "automatic"; empty when there is none.
QString latestSupportMessageId(const ConversationThreadDto& thread);
// "UTC" for a UTC time, else the local zone's name as the server takes it.
QString sendableTimeZoneName(const QDateTime& dateTime);
// The trimmed name when 1 to 16 code points long, else "UTC±HH:MM".
QString serverTimeZoneName(const QString& name, int offsetSeconds);

} // namespace korvel
