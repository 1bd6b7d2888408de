/*
 * Builds the replay selector, catalog label and stable label of a TikTok variant from one constant
 * table, with a row for each selector and a column for each kind of text. The public functions and
 * the two TikTokVariantIdentity methods differ only in the column they have selectorText read.
 */
#include "features/download_model/domain/entities/tiktok_catalog.h"

#include <array>

namespace korvel {

namespace {
// Rows are found by the enumerator's numeric value, so a new TikTokMediaSelector needs its row at
// the same position.
struct SelectorTexts {
    const char* replaySelector;
    const char* catalogLabel;
    const char* stableLabel;
};

// By TikTokMediaSelector, photos last: a photo's texts carry its number.
constexpr std::array<SelectorTexts, 5> kTexts{{
    {"tiktok:video:hd", "HD video", "HD video"},
    {"tiktok:video:sd", "SD video", "SD video"},
    {"tiktok:video:watermark", "Video with watermark", "Watermarked video"},
    {"tiktok:audio", "MP3 audio", "Original audio"},
    {"tiktok:photo:", "Photo ", "Photo "},
}};

QString selectorText(const char* SelectorTexts::*column, TikTokMediaSelector selector, std::optional<int> photoIndex)
{
    const QString base = QString::fromLatin1(kTexts.at(static_cast<std::size_t>(selector)).*column);
    // Only photos use photoIndex: index 3 gives "tiktok:photo:3", and a missing index gives number
    // 0.
    return selector == TikTokMediaSelector::photo ? base + QString::number(photoIndex.value_or(0)) : base;
}
} // namespace

QString tiktokReplaySelector(TikTokMediaSelector selector, std::optional<int> photoIndex)
{
    return selectorText(&SelectorTexts::replaySelector, selector, photoIndex);
}

QString tiktokCatalogLabel(TikTokMediaSelector selector, std::optional<int> photoIndex)
{
    return selectorText(&SelectorTexts::catalogLabel, selector, photoIndex);
}

QString tiktokStableLabel(TikTokMediaSelector selector, std::optional<int> photoIndex)
{
    return selectorText(&SelectorTexts::stableLabel, selector, photoIndex);
}

QString TikTokVariantIdentity::displayLabel() const { return tiktokCatalogLabel(selector, photoIndex); }

QString TikTokVariantIdentity::replaySelector() const { return tiktokReplaySelector(selector, photoIndex); }

} // namespace korvel
