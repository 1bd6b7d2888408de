#pragma once

#include "features/browser/domain/browser_download_envelope.h"

#include <QString>
#include <optional>

namespace korvel::browser {

// How a browser recipe becomes a yt-dlp run: its engine locator, format
// selectors, the info JSON of media the browser already resolved, and the
// page a YouTube recipe can be fetched again from.
namespace BrowserRecipePlanner {

// "ytdlp:raw:<selector>", "ytdlp:rawaudio:<selector>:<container>" or
// "ytdlp:audio:<container>".
QString qualityKey(const BrowserDownloadEnvelope& envelope);
// The yt-dlp format selector of the quality key.
// Throws BrowserFormatError "browser_recipe_not_adaptive" where no format
// id names what the recipe asks for.
QString formatSelector(const BrowserDownloadEnvelope& envelope);
// For a YouTube recipe, selectors that still find a stream of the chosen
// height (or audio) once the browser's own stream URLs have expired;
// otherwise the plain selector.
QString retryFormatSelector(const BrowserDownloadEnvelope& envelope);
// A yt-dlp style info JSON text for a resolved recipe; none for other kinds.
std::optional<QString> resolvedInfoJson(const BrowserDownloadEnvelope& envelope);
// The canonical watch page of a resolved YouTube recipe; none otherwise.
std::optional<QString> retrySourceUrl(const BrowserDownloadEnvelope& envelope);
std::optional<int> youtubeHeightForItag(const QString& formatId);

} // namespace BrowserRecipePlanner

} // namespace korvel::browser
