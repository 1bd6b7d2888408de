#include "features/browser/data/browser_header_json.h"

namespace korvel::browser {

Json headersToJson(const HeaderMap& headers) {
    Json object = Json::object();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        object[toStdString(it.key())] = toStdString(it.value());
    return object;
}

Json scopesToJson(const HeaderScopes& scopes) {
    Json object = Json::object();
    for (auto it = scopes.cbegin(); it != scopes.cend(); ++it)
        object[toStdString(it.key())] = headersToJson(it.value());
    return object;
}

std::optional<HeaderEntries> headerEntriesFromJson(const Json& object) {
    if (!object.is_object())
        return std::nullopt;
    HeaderEntries entries;
    for (const auto& [key, value] : object.items()) {
        if (!value.is_string())
            return std::nullopt;
        entries.append({toQString(key), jsonString(value)});
    }
    return entries;
}

std::optional<ScopeEntries> scopeEntriesFromJson(const Json& object) {
    if (!object.is_object())
        return std::nullopt;
    ScopeEntries entries;
    for (const auto& [scope, inner] : object.items()) {
        const auto headers = headerEntriesFromJson(inner);
        if (!headers)
            return std::nullopt;
        entries.append({toQString(scope), *headers});
    }
    return entries;
}

} // namespace korvel::browser
