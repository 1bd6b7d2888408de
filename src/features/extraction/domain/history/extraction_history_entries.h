#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/extraction/domain/history/cache_entry.h"

#include <QList>
#include <QString>

namespace korvel {

// The download method of the results remembered for copied URLs.
inline const QString clipboardDownloadMethod = QStringLiteral("clipboard");

// Something of the result can still be downloaded: a quality, or a gallery
// resource with a locator.
bool hasDownloadableExtractionMedia(const VideoInfo& info);
// The entries that came from the clipboard, in history order.
QList<CacheEntry> clipboardExtractionHistoryEntries(const QList<CacheEntry>& entries);
// The placeholder result remembered for a copied URL.
VideoInfo clipboardPlaceholder(const QString& url);
QString clipboardPlaceholderTitle(const QString& url);

} // namespace korvel
