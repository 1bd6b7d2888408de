#pragma once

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

// Parses text into JSON without throwing; a discarded value marks a parse failure.
inline Json parseJsonLenient(const QByteArray& bytes)
{
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
}

} // namespace korvel
