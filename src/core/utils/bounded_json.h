#pragma once

#include "core/utils/json.h"
#include "core/utils/json_bounds.h"

#include <QByteArray>
#include <stdexcept>
#include <string_view>

namespace korvel {

// The one reader of JSON from outside the process: the size and the nesting
// depth are checked before parsing, and a text that fails either check, or
// does not parse, is refused with its reason.
class JsonInputRefused final : public std::runtime_error {
public:
    explicit JsonInputRefused(JsonRefusal reason, const std::string& detail = {})
        : std::runtime_error(detail.empty() ? std::string(jsonRefusalText(reason))
                                            : std::string(jsonRefusalText(reason)) + ": " + detail)
        , m_reason(reason) {}
    JsonRefusal reason() const { return m_reason; }

private:
    JsonRefusal m_reason;
};

struct JsonReading {
    Json value; // discarded when refused
    std::optional<JsonRefusal> refusal;
    explicit operator bool() const { return !refusal; }
};

inline JsonReading readBoundedJson(std::string_view text, JsonLimits limits = kUntrustedJsonLimits) {
    if (const auto refusal = jsonBoundsRefusal(text, limits))
        return {Json(Json::value_t::discarded), refusal};
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return {std::move(value), JsonRefusal::malformed};
    return {std::move(value), std::nullopt};
}
inline JsonReading readBoundedJson(const QByteArray& bytes, JsonLimits limits = kUntrustedJsonLimits) {
    return readBoundedJson(std::string_view(bytes.constData(), size_t(bytes.size())), limits);
}

// The parsed value; throws JsonInputRefused.
inline Json parseBoundedJson(std::string_view text, JsonLimits limits = kUntrustedJsonLimits) {
    if (const auto refusal = jsonBoundsRefusal(text, limits))
        throw JsonInputRefused(*refusal);
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        // A syntax error, and also a number too large for a double, which
        // the parser reports as out of range.
        throw JsonInputRefused(JsonRefusal::malformed, error.what());
    }
}
inline Json parseBoundedJson(const QByteArray& bytes, JsonLimits limits = kUntrustedJsonLimits) {
    return parseBoundedJson(std::string_view(bytes.constData(), size_t(bytes.size())), limits);
}

} // namespace korvel
