/*
 * Describes an extraction attempt as a comparable value that can be stored as JSON, along with the
 * names its enums take in text. The transport has a name too but is no part of the receipt.
 */
#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel {

enum class YouTubeAuthMode { anonymous, authenticated };
enum class YouTubeTransport { direct, hls };
enum class YouTubePolicySource { builtin, remoteFresh, remoteStale };

QString toString(YouTubeAuthMode mode);
QString toString(YouTubeTransport transport);
QString wireValue(YouTubePolicySource source);

namespace YouTubePolicySourceX {
std::optional<YouTubePolicySource> tryParse(const QString& text);
}

// Which attempt produced a cached extraction.
struct YouTubeExtractionReceipt {
    YouTubeAuthMode authMode = YouTubeAuthMode::anonymous;
    // Must be filled before storing, since tryFromJson refuses an empty key.
    QString executionKey;
    int policyRevision = 1;
    YouTubePolicySource policySource = YouTubePolicySource::builtin;

    Json toJson() const;
    static std::optional<YouTubeExtractionReceipt> tryFromJson(const Json& value);
    bool operator==(const YouTubeExtractionReceipt&) const = default;
};

} // namespace korvel
