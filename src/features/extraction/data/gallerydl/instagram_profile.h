#pragma once

#include "features/extraction/domain/extraction/instagram_profile_page.h"

#include <QByteArray>
#include <optional>

namespace korvel {

// Instagram's URL rules and the reading of a profile listing from
// gallery-dl's message dump.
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

// Throws GalleryDlException for an error in the dump or output of another shape.
InstagramProfilePage parseOutput(const QString& collectionUrl, const QByteArray& output);
// The page of a listing that printed nothing.
InstagramProfilePage emptyPage(const QString& collectionUrl);

} // namespace InstagramProfile

} // namespace korvel
