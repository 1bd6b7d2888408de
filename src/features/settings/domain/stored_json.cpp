/*
 * Converts dates, optional texts and text lists to and from their stored JSON forms.
 */
#include "features/settings/domain/stored_json.h"

namespace korvel {

std::optional<QDateTime> parseDateTime(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    const QString text = toQString(value.get<std::string>()).trimmed();
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString formatDateTime(const QDateTime& time) {
    // Local times keep their wall-clock digits without a suffix; others are converted first, so
    // 12:00 at UTC+2 is written as 10:00 with "Z".
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// None becomes JSON null, which keeps it distinct from an empty text.
Json toJson(const std::optional<QString>& value) {
    return value ? Json(toStdString(*value)) : Json(nullptr);
}

Json toJson(const QStringList& value) {
    Json list = Json::array();
    for (const QString& s : value)
        list.push_back(toStdString(s));
    return list;
}

} // namespace korvel
