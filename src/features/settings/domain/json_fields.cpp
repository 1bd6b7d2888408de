#include "features/settings/domain/json_fields.h"

#include <stdexcept>

namespace korvel {

namespace {
const Json* member(const Json& object, const char* key) {
    if (!object.is_object())
        throw std::invalid_argument("not a JSON object");
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw std::invalid_argument(std::string("\"") + key + "\" is not " + expected);
}
} // namespace

std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text");
    return toQString(value->get<std::string>());
}

std::optional<bool> optionalBool(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongType(key, "a bool");
    return value->get<bool>();
}

std::optional<qint64> optionalNumber(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (!value->is_number_float())
        wrongType(key, "a number");
    return static_cast<qint64>(value->get<double>());
}

std::optional<qint64> optionalInteger(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        wrongType(key, "an integer");
    return value->get<qint64>();
}

std::optional<QStringList> optionalTextList(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        wrongType(key, "a list");
    QStringList list;
    for (const Json& element : *value) {
        if (!element.is_string())
            wrongType(key, "a list of texts");
        list.append(toQString(element.get<std::string>()));
    }
    return list;
}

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
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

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
