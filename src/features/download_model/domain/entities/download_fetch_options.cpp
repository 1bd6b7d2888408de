#include "features/download_model/domain/entities/download_fetch_options.h"

#include "core/utils/json_fields.h"

#include <array>
#include <variant>

namespace korvel {

namespace {

using Fetch = DownloadFetchOptions;
using FetchMember = std::variant<std::optional<QString> Fetch::*, bool Fetch::*, std::optional<int> Fetch::*,
                                 int Fetch::*, std::optional<qint64> Fetch::*>;

struct FetchField {
    const char* key;
    FetchMember member;
};

// In their stored order.
const std::array<FetchField, 14> kFetchFields = {{
    {"proxyUrl", &Fetch::proxyUrl},
    {"geoBypass", &Fetch::geoBypass},
    {"geoBypassCountry", &Fetch::geoBypassCountry},
    {"archiveEnabled", &Fetch::archiveEnabled},
    {"archiveFile", &Fetch::archiveFile},
    {"dateAfter", &Fetch::dateAfter},
    {"dateBefore", &Fetch::dateBefore},
    {"minDuration", &Fetch::minDuration},
    {"maxDuration", &Fetch::maxDuration},
    {"socketTimeout", &Fetch::socketTimeout},
    {"maxRetries", &Fetch::maxRetries},
    {"httpChunkSizeMb", &Fetch::httpChunkSizeMb},
    {"numSegments", &Fetch::numSegments},
    {"speedLimitBytes", &Fetch::speedLimitBytes},
}};

template <class T> Json fetchNumberJson(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json fetchValueJson(const Fetch& o, std::optional<QString> Fetch::*m) {
    return o.*m ? Json(toStdString(*(o.*m))) : Json(nullptr);
}
Json fetchValueJson(const Fetch& o, bool Fetch::*m) {
    return o.*m;
}
Json fetchValueJson(const Fetch& o, std::optional<int> Fetch::*m) {
    return fetchNumberJson(o.*m);
}
Json fetchValueJson(const Fetch& o, int Fetch::*m) {
    return o.*m;
}
Json fetchValueJson(const Fetch& o, std::optional<qint64> Fetch::*m) {
    return fetchNumberJson(o.*m);
}

bool readFetchValue(Fetch& o, const Json& value, std::optional<QString> Fetch::*m) {
    if (!value.is_string())
        return false;
    o.*m = jsonString(value);
    return true;
}
bool readFetchValue(Fetch& o, const Json& value, bool Fetch::*m) {
    if (!value.is_boolean())
        return false;
    o.*m = value.get<bool>();
    return true;
}
// A stored count wider than an int is narrowed as the runs have always taken it.
bool readFetchValue(Fetch& o, const Json& value, std::optional<int> Fetch::*m) {
    const auto number = JsonFields::integerValue(value);
    if (number)
        o.*m = int(*number);
    return number.has_value();
}
bool readFetchValue(Fetch& o, const Json& value, int Fetch::*m) {
    const auto number = JsonFields::integerValue(value);
    if (number)
        o.*m = int(*number);
    return number.has_value();
}
bool readFetchValue(Fetch& o, const Json& value, std::optional<qint64> Fetch::*m) {
    const auto number = JsonFields::integerValue(value);
    if (number)
        o.*m = *number;
    return number.has_value();
}

} // namespace

void writeDownloadFetchOptions(const DownloadFetchOptions& options, Json& object) {
    for (const FetchField& field : kFetchFields)
        std::visit([&](auto member) { object[field.key] = fetchValueJson(options, member); }, field.member);
}

bool readDownloadFetchOptions(const Json& object, DownloadFetchOptions& options) {
    for (const FetchField& field : kFetchFields) {
        const auto found = object.find(field.key);
        if (found == object.end() || found->is_null())
            continue;
        if (!std::visit([&](auto member) { return readFetchValue(options, *found, member); }, field.member))
            return false;
    }
    return true;
}

} // namespace korvel
