#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Comparison keys of URLs. Neither key is ever opened or handed to an
// extractor: they exist only to be compared and stored.
namespace UrlNormalizer {
// The identity key; empty for absent or blank input. Never fails.
QString normalize(const std::optional<QString>& url);
// Both present with equal, non-empty identity keys.
bool same(const std::optional<QString>& a, const std::optional<QString>& b);
// The key of the extraction cache. Never fails.
QString extractionCacheKey(const QString& url);
} // namespace UrlNormalizer

} // namespace korvel
