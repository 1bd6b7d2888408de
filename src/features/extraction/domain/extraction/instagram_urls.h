#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Instagram's URL rules: its hosts, profile names, profile listings and
// post permalinks.
namespace InstagramProfile {

bool isInstagramHost(const QString& host);
bool isProfileUsername(const QString& text);
std::optional<QString> usernameFromUrl(const QString& url);
// The profile's posts or reels listing on the www host, or none.
std::optional<QString> collectionUrl(const QString& url);
QString rootUrl(const QString& url, const std::optional<QString>& username = std::nullopt);
std::optional<QString> permalinkFromShortcode(const std::optional<QString>& shortcode,
                                              const std::optional<QString>& kind);
std::optional<QString> shortcodeFromUrl(const QString& url);

} // namespace InstagramProfile

} // namespace korvel
