#include "core/network/backend_dtos.h"

#include "core/utils/json_fields.h"
#include "core/utils/url/uri.h"

#include <QRegularExpression>

namespace korvel {

using namespace JsonFields;
using namespace Qt::Literals::StringLiterals;

RegisterResponse RegisterResponse::fromJson(const Json& json)
{
    requireObject(json, "register answer");
    return {requiredText(json, "device_id"), requiredText(json, "api_key"), requiredBool(json, "is_new")};
}

HeartbeatResponse HeartbeatResponse::fromJson(const Json& json)
{
    checkText(requireObject(json, "heartbeat answer"), "server_time", true);
    return {};
}

RemoteConfigResponse RemoteConfigResponse::fromJson(const Json& json)
{
    requireObject(json, "remote config entry");
    return {requiredText(json, "key"), textOr(json, "value", QString()), textOr(json, "value_type", u"string"_s)};
}

FeatureFlagResponse FeatureFlagResponse::fromJson(const Json& json)
{
    requireObject(json, "feature flag");
    FeatureFlagResponse flag{requiredText(json, "key"), optionalBool(json, "enabled").value_or(false)};
    checkText(json, "min_app_version");
    checkText(json, "metadata");
    return flag;
}

AnnouncementResponse AnnouncementResponse::fromJson(const Json& json)
{
    requireObject(json, "announcement");
    AnnouncementResponse a{requiredText(json, "id"),          textOr(json, "title", QString()),
                           textOr(json, "content", QString()), textOr(json, "type", u"info"_s),
                           optionalText(json, "starts_at"),    optionalText(json, "expires_at")};
    checkText(json, "created_at");
    return a;
}

UpdateCheckResponse UpdateCheckResponse::fromJson(const Json& json)
{
    requireObject(json, "update check");
    UpdateCheckResponse r;
    r.updateAvailable = optionalBool(json, "update_available").value_or(false);
    r.authoritative = optionalBool(json, "authoritative").value_or(false);
    r.latestVersion = optionalText(json, "latest_version");
    r.currentVersion = textOr(json, "current_version", QString());
    r.isMandatory = optionalBool(json, "is_mandatory").value_or(false);
    r.releaseNotes = optionalText(json, "release_notes");
    r.downloadUrl = optionalText(json, "download_url");
    r.fileSize = optionalInteger(json, "file_size");
    r.checksum = optionalText(json, "checksum");
    r.publishedAt = optionalText(json, "published_at");
    return r;
}

bool UpdateCheckResponse::hasValidArtifactMetadata() const
{
    static const QRegularExpression sha256(u"^[0-9a-fA-F]{64}$"_s);
    if (!updateAvailable || !latestVersion || latestVersion->trimmed().isEmpty())
        return false;
    const auto uri = Uri::tryParse(downloadUrl.value_or(QString()).trimmed());
    if (!uri || uri->scheme() != "https"_L1 || uri->host().isEmpty())
        return false;
    return sha256.match(checksum.value_or(QString()).trimmed()).hasMatch();
}

std::optional<QString> UpdateCheckResponse::localizedNotesFor(const QString& locale) const
{
    static const QRegularExpression separator(u"[-_]"_s);
    const QString language = locale.trimmed().toLower().section(separator, 0, 0);
    if (changelogs) {
        const QString notes = changelogs->value(language);
        if (!notes.isEmpty())
            return notes;
    }
    if (language == "en"_L1 && releaseNotes && !releaseNotes->isEmpty())
        return releaseNotes;
    return std::nullopt;
}

std::optional<QString> UpdateCheckResponse::notesFor(const QString& locale) const
{
    if (auto notes = localizedNotesFor(locale))
        return notes;
    return localizedNotesFor(u"en"_s);
}

std::optional<CrashFixInfo> CrashFixInfo::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const QString fixedIn = textOr(json, "fixed_in", QString());
    if (fixedIn.isEmpty())
        return std::nullopt;
    const auto proven = json.find("proven");
    return CrashFixInfo{fixedIn, proven != json.end() && proven->is_boolean() && proven->get<bool>()};
}

CrashResponse CrashResponse::fromJson(const Json& json)
{
    requireObject(json, "crash answer");
    CrashResponse r;
    r.id = requiredText(json, "id");
    for (const char* key : {"device_id", "stack_trace", "error_message", "app_version", "os", "os_version", "severity",
                            "created_at"})
        checkText(json, key);
    const auto group = json.find("crash_group_id");
    if (group != json.end() && group->is_string() && !group->get_ref<const std::string&>().empty())
        r.crashGroupId = jsonString(*group);
    if (const auto fix = json.find("fix"); fix != json.end())
        r.fix = CrashFixInfo::fromJson(*fix);
    return r;
}

std::optional<CrashStatusItem> CrashStatusItem::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const QString crashId = textOr(json, "crash_id", QString());
    if (crashId.isEmpty())
        return std::nullopt;
    return CrashStatusItem{crashId, textOr(json, "group_id", QString()), textOr(json, "state", u"open"_s),
                           textOr(json, "fixed_in", QString())};
}

QList<CrashStatusItem> CrashStatusItem::listFromJson(const Json& data)
{
    requireObject(data, "crash status answer");
    QList<CrashStatusItem> items;
    const auto it = data.find("items");
    if (it == data.end() || it->is_null())
        return items;
    for (const Json& element : requireArray(*it, "items")) {
        if (auto item = fromJson(element))
            items.append(*item);
    }
    return items;
}

MessageResponse MessageResponse::fromJson(const Json& json)
{
    requireObject(json, "message");
    MessageResponse m{requiredText(json, "id"), textOr(json, "sender_type", QString()),
                      textOr(json, "content", QString()), textOr(json, "created_at", QString())};
    checkText(json, "sender_id");
    return m;
}

TicketResponse TicketResponse::fromJson(const Json& json)
{
    requireObject(json, "ticket");
    TicketResponse t;
    t.id = requiredText(json, "id");
    checkText(json, "device_id", true);
    t.subject = textOr(json, "subject", QString());
    t.category = textOr(json, "category", QString());
    t.status = textOr(json, "status", u"open"_s);
    for (const char* key : {"priority", "ai_session_id", "created_at", "updated_at"})
        checkText(json, key);
    if (const Json* messages = optionalArray(json, "messages"))
        t.messages = objectList<MessageResponse>(*messages, MessageResponse::fromJson);
    return t;
}

TicketListResponse TicketListResponse::fromJson(const Json& json)
{
    requireObject(json, "ticket list entry");
    TicketListResponse t{requiredText(json, "id"), textOr(json, "subject", QString()),
                         textOr(json, "category", QString()), textOr(json, "status", u"open"_s), QString()};
    checkText(json, "priority");
    checkText(json, "created_at");
    t.updatedAt = textOr(json, "updated_at", QString());
    return t;
}

ChatMessageResponse ChatMessageResponse::fromJson(const Json& json)
{
    requireObject(json, "chat message");
    ChatMessageResponse m;
    m.id = requiredText(json, "id");
    checkText(json, "session_id");
    m.role = textOr(json, "role", QString());
    m.content = textOr(json, "content", QString());
    checkInteger(json, "tokens_used");
    m.createdAt = textOr(json, "created_at", QString());
    return m;
}

SessionResponse SessionResponse::fromJson(const Json& json)
{
    requireObject(json, "session");
    SessionResponse s;
    s.id = requiredText(json, "id");
    checkText(json, "device_id", true);
    s.title = textOr(json, "title", QString());
    s.status = textOr(json, "status", u"active"_s);
    s.createdAt = textOr(json, "created_at", QString());
    checkText(json, "updated_at");
    if (const Json* messages = optionalArray(json, "messages"))
        s.messages = objectList<ChatMessageResponse>(*messages, ChatMessageResponse::fromJson);
    return s;
}

SessionListResponse SessionListResponse::fromJson(const Json& json)
{
    requireObject(json, "session list entry");
    SessionListResponse s{requiredText(json, "id"), textOr(json, "title", QString()),
                          textOr(json, "status", u"active"_s), QString()};
    checkText(json, "created_at");
    s.updatedAt = textOr(json, "updated_at", QString());
    return s;
}

ChatResponse ChatResponse::fromJson(const Json& json)
{
    requireObject(json, "chat answer");
    return {ChatMessageResponse::fromJson(requireObject(required(json, "user_message"), "user_message")),
            ChatMessageResponse::fromJson(requireObject(required(json, "assistant_message"), "assistant_message"))};
}

EscalationResponse EscalationResponse::fromJson(const Json& json)
{
    requireObject(json, "escalation answer");
    return {SessionResponse::fromJson(requireObject(required(json, "session"), "session")), optionalText(json, "ticket_id")};
}

template <class T>
QList<T> listFromJson(const Json& data)
{
    return objectList<T>(requireArray(data, "list answer"), [](const Json& e) { return T::fromJson(e); });
}

template QList<RemoteConfigResponse> listFromJson<RemoteConfigResponse>(const Json&);
template QList<FeatureFlagResponse> listFromJson<FeatureFlagResponse>(const Json&);
template QList<AnnouncementResponse> listFromJson<AnnouncementResponse>(const Json&);
template QList<TicketListResponse> listFromJson<TicketListResponse>(const Json&);
template QList<SessionListResponse> listFromJson<SessionListResponse>(const Json&);

} // namespace korvel
