#pragma once

#include "core/utils/json.h"
#include "features/browser/data/browser_credential_sanitizers.h"

#include <optional>

namespace korvel::browser {

// Header maps and scopes as the browser vaults store them.
Json headersToJson(const HeaderMap& headers);
Json scopesToJson(const HeaderScopes& scopes);
// None unless every entry is text to text.
std::optional<HeaderEntries> headerEntriesFromJson(const Json& object);
// None unless every scope is an object of text to text.
std::optional<ScopeEntries> scopeEntriesFromJson(const Json& object);

} // namespace korvel::browser
