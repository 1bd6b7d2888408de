#pragma once

#include "core/utils/json_bounds.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace korvel {

// The system keeps key order and tells integers from reals, so every JSON read
// and written goes through ordered_json.
using Json = nlohmann::ordered_json;

inline QString toQString(const std::string& s) { return QString::fromStdString(s); }
inline std::string toStdString(const QString& s) { return s.toStdString(); }

// A JSON text value as QString, or the fallback when the value is not a string.
inline QString jsonString(const Json& j, const QString& fallback = {})
{
    return j.is_string() ? QString::fromStdString(j.get_ref<const std::string&>()) : fallback;
}

// Parses text from outside the process without throwing, within the size and
// depth limits (bounded_json.h); a discarded value marks a text that was
// refused or did not parse.
inline Json parseJsonLenient(const QByteArray& bytes, JsonLimits limits = kUntrustedJsonLimits)
{
    if (jsonBoundsRefusal(std::string_view(bytes.constData(), size_t(bytes.size())), limits))
        return Json(Json::value_t::discarded);
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
}

} // namespace korvel
