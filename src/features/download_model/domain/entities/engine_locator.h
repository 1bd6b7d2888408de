#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The language and automatic flag inside a subtitle locator
// ("ytdlp:subtitle:[auto:]<lang>").
struct SubtitleQualityIdentity {
    QString languageCode;
    bool isAuto = false;

    bool operator==(const SubtitleQualityIdentity&) const = default;
    static std::optional<SubtitleQualityIdentity> tryParse(const QString& locator);
};

// What a yt-dlp locator asks for; absent for locators that yield no format choice.
struct YtdlpLocator {
    enum class Kind { best, height, raw, rawAudio, audio, subtitle };

    Kind kind = Kind::best;
    std::optional<int> height;        // height
    QString selector;                 // raw, rawAudio
    QString audioFormat;              // rawAudio, audio: lower-cased
    std::optional<SubtitleQualityIdentity> subtitle; // subtitle
    bool splitChapters = false;

    static std::optional<YtdlpLocator> parse(const QString& locator);
};

// Readers of gallery-dl locators.
namespace GalleryLocator {
// The gallery range of the locator: none for the whole gallery.
std::optional<QString> range(const QString& locator);
// Item count of "gallerydl:browser:all:<n>", n from 2 to 96.
std::optional<int> browserItemCount(const QString& locator);
} // namespace GalleryLocator

} // namespace korvel
