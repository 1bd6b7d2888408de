#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/settings/domain/format_preset.h"

#include <QString>
#include <optional>

namespace korvel {

// The pure rules of turning one execution item into a download: the audio
// format of an audio-only preset, the media information of an item from an
// unknown site, and the page a structured article is extracted from.
namespace ExecutionItemRules {

// The preset's container, trimmed and lower-cased; "mp3" for none or "auto".
QString resolvedAudioFormat(const FormatPresetExtended& preset);
// The one quality an audio-only preset downloads.
Quality audioOnlyQuality(const FormatPresetExtended& preset);
// For an item of an unknown site, the entry's title, thumbnail and author
// stand in where the extraction found only placeholders; other sites keep
// the extraction as it is.
VideoInfo videoInfoWithSelectedEntryMetadata(VideoInfo info, const std::optional<QString>& author,
                                             const QString& url, const QString& sourcePlatform,
                                             const std::optional<QString>& thumbnail,
                                             const std::optional<QString>& title);
// The page that holds a structured article's media, when it is not the item's own URL.
std::optional<QString> structuredArticleSourcePageUrl(const std::optional<QString>& canonicalMediaId,
                                                      const QString& url,
                                                      const std::optional<QString>& rawUrl,
                                                      const QString& sourcePlatform);

} // namespace ExecutionItemRules

} // namespace korvel
