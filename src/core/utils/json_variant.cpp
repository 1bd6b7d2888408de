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
        return std::isfinite(real) ? Json(real) : Json(nullptr);
    }
    case QMetaType::QString:
        return toStdString(value.toString());
    case QMetaType::QDateTime:
        return toStdString(value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        Json list = Json::array();
        for (const QVariant& item : value.toList())
            list.push_back(jsonFromVariant(item));
        return list;
    }
    case QMetaType::QVariantMap:
        return jsonFromVariantMap(value.toMap());
    default:
        throw std::invalid_argument("not sent: " +
                                    std::string(value.typeName() ? value.typeName() : "unknown"));
    }
}

Json jsonFromVariantMap(const QVariantMap& map) {
    Json object = Json::object();
    for (auto it = map.begin(); it != map.end(); ++it)
        object[toStdString(it.key())] = jsonFromVariant(it.value());
    return object;
}

} // namespace korvel
