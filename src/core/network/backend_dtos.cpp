#include "core/network/backend_dtos.h"

#include "core/network/json_fields.h"
#include "core/network/json_type_error.h"
#include "core/utils/url/uri.h"

#include <QRegularExpression>

namespace korvel {

using namespace JsonFields;
using namespace Qt::Literals::StringLiterals;

RegisterResponse RegisterResponse::fromJson(const Json& json)
{
    requireObject(json, "register answer");
    return {requiredString(json, "device_id"), requiredString(json, "api_key"), requiredBool(json, "is_new")};
}

HeartbeatResponse HeartbeatResponse::fromJson(const Json& json)
{
    checkString(requireObject(json, "heartbeat answer"), "server_time", true);
    return {};
}

RemoteConfigResponse RemoteConfigResponse::fromJson(const Json& json)
{
    requireObject(json, "remote config entry");
    return {requiredString(json, "key"), stringOr(json, "value", QString()), stringOr(json, "value_type", u"string"_s)};
}

FeatureFlagResponse FeatureFlagResponse::fromJson(const Json& json)
{
    requireObject(json, "feature flag");
    FeatureFlagResponse flag{requiredString(json, "key"), optionalBool(json, "enabled").value_or(false)};
    checkString(json, "min_app_version");
    checkString(json, "metadata");
    return flag;
}

AnnouncementResponse AnnouncementResponse::fromJson(const Json& json)
{
    requireObject(json, "announcement");
    AnnouncementResponse a{requiredString(json, "id"),          stringOr(json, "title", QString()),
                           stringOr(json, "content", QString()), stringOr(json, "type", u"info"_s),
                           optionalString(json, "starts_at"),    optionalString(json, "expires_at")};
    checkString(json, "created_at");
    return a;
}

UpdateCheckResponse UpdateCheckResponse::fromJson(const Json& json)
{
    requireObject(json, "update check");
    UpdateCheckResponse r;
    r.updateAvailable = optionalBool(json, "update_available").value_or(false);
    r.authoritative = optionalBool(json, "authoritative").value_or(false);
    r.latestVersion = optionalString(json, "latest_version");
    r.currentVersion = stringOr(json, "current_version", QString());
    r.isMandatory = optionalBool(json, "is_mandatory").value_or(false);
    r.releaseNotes = optionalString(json, "release_notes");
    r.downloadUrl = optionalString(json, "download_url");
    r.fileSize = optionalInt(json, "file_size");
    r.checksum = optionalString(json, "checksum");
    r.publishedAt = optionalString(json, "published_at");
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
    const QString fixedIn = stringOr(json, "fixed_in", QString());
    if (fixedIn.isEmpty())
        return std::nullopt;
    const auto proven = json.find("proven");
    return CrashFixInfo{fixedIn, proven != json.end() && proven->is_boolean() && proven->get<bool>()};
}

CrashResponse CrashResponse::fromJson(const Json& json)
{
    requireObject(json, "crash answer");
    CrashResponse r;
    r.id = requiredString(json, "id");
    for (const char* key : {"device_id", "stack_trace", "error_message", "app_version", "os", "os_version", "severity",
                            "created_at"})
        checkString(json, key);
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
    const QString crashId = stringOr(json, "crash_id", QString());
    if (crashId.isEmpty())
        return std::nullopt;
    return CrashStatusItem{crashId, stringOr(json, "group_id", QString()), stringOr(json, "state", u"open"_s),
                           stringOr(json, "fixed_in", QString())};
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
    MessageResponse m{requiredString(json, "id"), stringOr(json, "sender_type", QString()),
                      stringOr(json, "content", QString()), stringOr(json, "created_at", QString())};
    checkString(json, "sender_id");
    return m;
}

namespace {
template <class T>
std::optional<QList<T>> optionalObjectList(const Json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    return objectList<T>(requireArray(*it, key), [](const Json& e) { return T::fromJson(e); });
}
} // namespace

TicketResponse TicketResponse::fromJson(const Json& json)
{
    requireObject(json, "ticket");
    TicketResponse t;
    t.id = requiredString(json, "id");
    checkString(json, "device_id", true);
    t.subject = stringOr(json, "subject", QString());
    t.category = stringOr(json, "category", QString());
    t.status = stringOr(json, "status", u"open"_s);
    for (const char* key : {"priority", "ai_session_id", "created_at", "updated_at"})
        checkString(json, key);
    t.messages = optionalObjectList<MessageResponse>(json, "messages");
    return t;
}

TicketListResponse TicketListResponse::fromJson(const Json& json)
{
    requireObject(json, "ticket list entry");
    TicketListResponse t{requiredString(json, "id"), stringOr(json, "subject", QString()),
                         stringOr(json, "category", QString()), stringOr(json, "status", u"open"_s), QString()};
    checkString(json, "priority");
    checkString(json, "created_at");
    t.updatedAt = stringOr(json, "updated_at", QString());
    return t;
}

ChatMessageResponse ChatMessageResponse::fromJson(const Json& json)
{
    requireObject(json, "chat message");
    ChatMessageResponse m;
    m.id = requiredString(json, "id");
    checkString(json, "session_id");
    m.role = stringOr(json, "role", QString());
    m.content = stringOr(json, "content", QString());
    checkInt(json, "tokens_used");
    m.createdAt = stringOr(json, "created_at", QString());
    return m;
}

SessionResponse SessionResponse::fromJson(const Json& json)
{
    requireObject(json, "session");
    SessionResponse s;
    s.id = requiredString(json, "id");
    checkString(json, "device_id", true);
    s.title = stringOr(json, "title", QString());
    s.status = stringOr(json, "status", u"active"_s);
    s.createdAt = stringOr(json, "created_at", QString());
    checkString(json, "updated_at");
    s.messages = optionalObjectList<ChatMessageResponse>(json, "messages");
    return s;
}

SessionListResponse SessionListResponse::fromJson(const Json& json)
{
    requireObject(json, "session list entry");
    SessionListResponse s{requiredString(json, "id"), stringOr(json, "title", QString()),
                          stringOr(json, "status", u"active"_s), QString()};
    checkString(json, "created_at");
    s.updatedAt = stringOr(json, "updated_at", QString());
    return s;
}

namespace {
const Json& requiredObjectMember(const Json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end())
        throw JsonTypeError(QStringLiteral("member \"%1\" is missing").arg(QLatin1String(key)));
    return requireObject(*it, key);
}
} // namespace

ChatResponse ChatResponse::fromJson(const Json& json)
{
    requireObject(json, "chat answer");
    return {ChatMessageResponse::fromJson(requiredObjectMember(json, "user_message")),
            ChatMessageResponse::fromJson(requiredObjectMember(json, "assistant_message"))};
}

EscalationResponse EscalationResponse::fromJson(const Json& json)
{
    requireObject(json, "escalation answer");
    return {SessionResponse::fromJson(requiredObjectMember(json, "session")), optionalString(json, "ticket_id")};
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
