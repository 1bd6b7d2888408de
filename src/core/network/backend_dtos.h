#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace korvel {

// Typed answers of the maker's REST API, read from an envelope's "data".
// A required member that is missing, or any member of the wrong JSON type,
// throws JsonFieldTypeError.

struct RegisterResponse {
    QString deviceId;
    QString apiKey;
    bool isNew = false;
    static RegisterResponse fromJson(const Json& json);
};

struct HeartbeatResponse {
    static HeartbeatResponse fromJson(const Json& json);
};

struct RemoteConfigResponse {
    QString key;
    QString value;
    QString valueType;
    static RemoteConfigResponse fromJson(const Json& json);
    bool operator==(const RemoteConfigResponse&) const = default;
};

struct FeatureFlagResponse {
    QString key;
    bool enabled = false;
    static FeatureFlagResponse fromJson(const Json& json);
    bool operator==(const FeatureFlagResponse&) const = default;
};

struct AnnouncementResponse {
    QString id;
    QString title;
    QString content;
    QString type;
    std::optional<QString> startsAt;
    std::optional<QString> expiresAt;
    static AnnouncementResponse fromJson(const Json& json);
    bool operator==(const AnnouncementResponse&) const = default;
};

struct UpdateCheckResponse {
    bool updateAvailable = false;
    bool authoritative = false;
    std::optional<QString> latestVersion;
    QString currentVersion;
    bool isMandatory = false;
    std::optional<QString> releaseNotes;
    // Filled only when the record is built from the release manifest.
    std::optional<QMap<QString, QString>> changelogs;
    std::optional<QString> downloadUrl;
    std::optional<qint64> fileSize;
    std::optional<QString> checksum;
    std::optional<QString> publishedAt;

    static UpdateCheckResponse fromJson(const Json& json);
    // An https installer with a version and a 64-digit SHA-256.
    bool hasValidArtifactMetadata() const;
    std::optional<QString> localizedNotesFor(const QString& locale) const;
    // The locale's notes, else the English ones.
    std::optional<QString> notesFor(const QString& locale) const;
    bool operator==(const UpdateCheckResponse&) const = default;
};

struct CrashFixInfo {
    QString fixedIn;
    bool proven = false;
    // None for a value that is not an object or an empty "fixed_in".
    static std::optional<CrashFixInfo> fromJson(const Json& json);
};

struct CrashResponse {
    QString id;
    std::optional<QString> crashGroupId;
    std::optional<CrashFixInfo> fix;
    static CrashResponse fromJson(const Json& json);
};

struct CrashStatusItem {
    QString crashId;
    QString groupId;
    QString state;
    QString fixedIn;
    static std::optional<CrashStatusItem> fromJson(const Json& json);
    // The "items" of a status answer; elements that give none are dropped.
    static QList<CrashStatusItem> listFromJson(const Json& data);
};

struct MessageResponse {
    QString id;
    QString senderType;
    QString content;
    QString createdAt;
    static MessageResponse fromJson(const Json& json);
};

struct TicketResponse {
    QString id;
    QString subject;
    QString category;
    QString status;
    std::optional<QList<MessageResponse>> messages;
    static TicketResponse fromJson(const Json& json);
};

struct TicketListResponse {
    QString id;
    QString subject;
    QString category;
    QString status;
    QString updatedAt;
    static TicketListResponse fromJson(const Json& json);
};

struct ChatMessageResponse {
    QString id;
    QString role;
    QString content;
    QString createdAt;
    static ChatMessageResponse fromJson(const Json& json);
};

struct SessionResponse {
    QString id;
    QString title;
    QString status;
    QString createdAt;
    std::optional<QList<ChatMessageResponse>> messages;
    static SessionResponse fromJson(const Json& json);
};

struct SessionListResponse {
    QString id;
    QString title;
    QString status;
    QString updatedAt;
    static SessionListResponse fromJson(const Json& json);
};

struct ChatResponse {
    ChatMessageResponse userMessage;
    ChatMessageResponse assistantMessage;
    static ChatResponse fromJson(const Json& json);
};

struct EscalationResponse {
    SessionResponse session;
    std::optional<QString> ticketId;
    static EscalationResponse fromJson(const Json& json);
};

// A list answer: an array whose every element is an object.
template <class T>
QList<T> listFromJson(const Json& data);

} // namespace korvel
