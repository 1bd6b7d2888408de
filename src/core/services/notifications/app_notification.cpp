#include "core/services/notifications/app_notification.h"

#include "core/utils/enum_names.h"
#include "core/utils/json_fields.h"

#include <QRegularExpression>
#include <stdexcept>

namespace korvel {
namespace {

constexpr EnumNameTable<AppNotificationType, 12> kTypeNames{{
    "downloadStarted",
    "downloadComplete",
    "downloadFailed",
    "ytdlpUpdateCompleted",
    "ytdlpUpdateFailed",
    "ffmpegUpdateCompleted",
    "ffmpegUpdateFailed",
    "qualityFallbackApplied",
    "ticketReply",
    "youtubeNewVideo",
    "followingNewUpload",
    "appUpdateNotApplied",
}};

} // namespace

QString toString(AppNotificationType type) {
    return enumName(kTypeNames, type);
}

AppNotificationType appNotificationTypeFromString(const QString& name) {
    return enumFromName(kTypeNames, name).value_or(AppNotificationType::downloadComplete);
}

QString localTimestampText(Instant instant) {
    const auto micros = instant.time_since_epoch().count() % 1000;
    const auto remainder = micros < 0 ? micros + 1000 : micros;
    QString text = toLocalDateTime(instant).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (remainder != 0)
        text += QStringLiteral("%1").arg(remainder, 3, 10, QLatin1Char('0'));
    return text;
}

std::optional<Instant> parseLocalTimestamp(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,6}))?$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime seconds = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!seconds.isValid())
        return std::nullopt;
    const QString fraction = match.captured(2).leftJustified(6, QLatin1Char('0'));
    return fromDateTime(seconds) + Microseconds(fraction.toLongLong());
}

Json AppNotification::toJson() const {
    Json json = Json::object();
    json["id"] = toStdString(id);
    json["type"] = toStdString(toString(type));
    json["title"] = toStdString(title);
    json["body"] = toStdString(body);
    json["timestamp"] = toStdString(localTimestampText(timestamp));
    json["isRead"] = isRead;
    if (metadata) {
        Json entries = Json::object();
        for (auto it = metadata->cbegin(); it != metadata->cend(); ++it)
            entries[toStdString(it.key())] = toStdString(it.value());
        json["metadata"] = std::move(entries);
    }
    return json;
}

AppNotification AppNotification::fromJson(const Json& json) {
    if (!json.is_object())
        throw std::invalid_argument("a notification is not an object");
    AppNotification entry;
    entry.id = JsonFields::requiredText(json, "id");
    entry.title = JsonFields::requiredText(json, "title");
    entry.body = JsonFields::requiredText(json, "body");
    const auto timestamp = parseLocalTimestamp(JsonFields::requiredText(json, "timestamp"));
    if (!timestamp)
        throw std::invalid_argument("a notification timestamp does not parse");
    entry.timestamp = *timestamp;
    entry.type = appNotificationTypeFromString(jsonString(json.value("type", Json()), QString()));
    if (const auto read = json.find("isRead"); read != json.end() && !read->is_null()) {
        if (!read->is_boolean())
            throw std::invalid_argument("notification member \"isRead\" is not a boolean");
        entry.isRead = read->get<bool>();
    }
    if (const auto data = json.find("metadata"); data != json.end() && !data->is_null()) {
        if (!data->is_object())
            throw std::invalid_argument("notification member \"metadata\" is not an object");
        QMap<QString, QString> values;
        for (const auto& [key, value] : data->items())
            values.insert(toQString(key),
                          value.is_string() ? toQString(value.get<std::string>()) : toQString(value.dump()));
        entry.metadata = std::move(values);
    }
    return entry;
}

} // namespace korvel
