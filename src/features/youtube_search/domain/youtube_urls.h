#pragma once

#include <QString>
#include <optional>

namespace korvel {

inline constexpr char kYouTubeOrigin[] = "https://www.youtube.com";

// An address on YouTube's main host with one query key, its value encoded.
QString youTubeUrl(const QString& path, const QString& key, const QString& value);

// The watch page of a video id.
QString youTubeWatchUrl(const QString& id);

// An http(s) address with a host: the only kind that is loaded or downloaded.
bool isWebPageAddress(const QString& url);

// A video id: eleven letters, digits, '-' or '_'.
bool isYouTubeVideoId(const QString& text);

// The video a result plays: its own id when that is one, else the id its
// address names (a short link's first segment, a watch page's "v", the
// segment after "embed" or "shorts"); none for any other address.
std::optional<QString> previewVideoId(const QString& id, const QString& url);

// What the preview loads: the watch page of that video, else the address
// unchanged.
QString previewAddress(const QString& id, const QString& url);

// A host of YouTube's own (its main domain, its short links and their subdomains).
bool isYouTubeHost(const QString& host);

} // namespace korvel
