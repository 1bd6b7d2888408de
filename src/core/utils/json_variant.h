#pragma once

#include "core/utils/json.h"

#include <QVariant>
#include <QVariantMap>

namespace korvel {

// A Qt value as JSON: date-times as UTC ISO-8601 text, non-finite reals as
// null. Throws std::invalid_argument for a value JSON cannot hold.
Json jsonFromVariant(const QVariant& value);
Json jsonFromVariantMap(const QVariantMap& map);

// The other way: a JSON value as a Qt value (null as an invalid value), and
// an object's members as a map (anything else gives an empty map).
QVariant variantFromJson(const Json& value);
QVariantMap variantMapFromJson(const Json& object);

} // namespace korvel
