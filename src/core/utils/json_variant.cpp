/*
 * Converts Qt variants to JSON and back, recursing through lists and maps. The way out throws for
 * a type it does not list, while the way back turns kinds it does not list into an invalid
 * QVariant. A round trip does not keep all types: a QDateTime returns as text.
 */
#include "core/utils/json_variant.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

namespace korvel {

Json jsonFromVariant(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        // JSON has no NaN or infinity, so they are written as null.
        return std::isfinite(real) ? Json(real) : Json(nullptr);
    }
    case QMetaType::QString:
        return toStdString(value.toString());
    case QMetaType::QDateTime:
        // Converted to UTC first, so 12:00 at +02:00 is written as 10:00:00.000Z.
        return toStdString(value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        Json list = Json::array();
        // toList also turns a QStringList into variants, which lets both list types share this
        // loop.
        for (const QVariant& item : value.toList())
            list.push_back(jsonFromVariant(item));
        return list;
    }
    case QMetaType::QVariantMap:
        return jsonFromVariantMap(value.toMap());
    default:
        // Thrown from a nested item too, in which case the whole conversion is given up.
        throw std::invalid_argument("not sent: " +
                                    std::string(value.typeName() ? value.typeName() : "unknown"));
    }
}

Json jsonFromVariantMap(const QVariantMap& map) {
    // Starts as an object so that an empty map gives {} and not null. Members follow the map's
    // sorted key order.
    Json object = Json::object();
    for (auto it = map.begin(); it != map.end(); ++it)
        object[toStdString(it.key())] = jsonFromVariant(it.value());
    return object;
}

QVariant variantFromJson(const Json& value) {
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue(value.get<qint64>());
    // Kept apart from the signed case so values above the qint64 maximum survive. The parser
    // stores non-negative integers as unsigned, so a parsed 5 arrives as quint64 and -5 as qint64.
    case Json::value_t::number_unsigned:
        return QVariant::fromValue(value.get<quint64>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case Json::value_t::array: {
        QVariantList list;
        for (const Json& item : value)
            list.append(variantFromJson(item));
        return list;
    }
    case Json::value_t::object:
        return variantMapFromJson(value);
    default:
        return {};
    }
}

QVariantMap variantMapFromJson(const Json& object) {
    QVariantMap map;
    // Anything but an object gives an empty map, which looks the same as the result for {}.
    if (!object.is_object())
        return map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(QString::fromStdString(it.key()), variantFromJson(it.value()));
    return map;
}

} // namespace korvel
