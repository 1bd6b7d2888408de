#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// Tests and normalisers for what the user types, pastes, drops or copies.
// None of them throws.
namespace Validators {
// An http(s) URI; no host is required.
bool isValidUrl(const QString& text);
// An http(s) URI with a host.
bool isDownloadableUrl(const QString& text);
// The one URL of a pasted text, else the trimmed text.
QString normalizeDownloadableInput(const QString& text);
// Every downloadable URL of a free text, in order (a repeated URL repeats).
QStringList extractDownloadableUrls(const QString& text);
// A downloadable URL on a known media site or with a media-shaped path.
bool isLikelyMediaUrl(const QString& text);
// A typed Windows path without reserved characters.
bool isValidPath(const QString& text);
bool isValidEmail(const QString& text);
} // namespace Validators

// True when the host is one of the known media sites or a subdomain of one.
bool isKnownMediaSiteHost(const QString& lowerCaseHost);

} // namespace korvel
