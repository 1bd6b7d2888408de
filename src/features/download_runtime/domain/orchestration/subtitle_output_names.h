#pragma once

#include <QString>

namespace korvel {

// How a subtitle-only download names its file: "<stem>.<language>.<ext>",
// where a taken name gets " (n)" after the language.
namespace SubtitleOutputNames {

// The name without its extension and without the language it ends in
// ("My Clip.en.srt" and language "en" give "My Clip"; "My Clip.en (2).srt"
// gives "My Clip (2)").
QString stemForFilename(const QString& filename, const QString& language);

// The language tag the name carries ("Clip.pt-BR (1).srt" gives "pt-BR"), "en" without one.
QString languageForFilename(const QString& filename);

} // namespace SubtitleOutputNames

} // namespace korvel
