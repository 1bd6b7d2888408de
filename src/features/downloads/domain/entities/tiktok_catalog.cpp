/*
 * Turns the identity of a TikTok variant into two texts, a label to display and a selector string.
 * Both switch on the media selector, and only photos add an index to the text.
 */
#include "features/downloads/domain/entities/tiktok_catalog.h"

namespace korvel {

QString TikTokVariantIdentity::displayLabel() const
{
    switch (selector) {
    case TikTokMediaSelector::hdVideoNoWatermark:
        return QStringLiteral("HD video");
    case TikTokMediaSelector::sdVideoNoWatermark:
        return QStringLiteral("SD video");
    case TikTokMediaSelector::videoWithWatermark:
        return QStringLiteral("Video with watermark");
    case TikTokMediaSelector::originalAudio:
        return QStringLiteral("MP3 audio");
    case TikTokMediaSelector::photo:
        // Photos leave the switch to reach the shared return, which also gives any value outside
        // the enum a result.
        break;
    }
    return QStringLiteral("Photo ") + QString::number(photoIndex.value_or(0));
}

QString TikTokVariantIdentity::replaySelector() const
{
    switch (selector) {
    case TikTokMediaSelector::hdVideoNoWatermark:
        return QStringLiteral("tiktok:video:hd");
    case TikTokMediaSelector::sdVideoNoWatermark:
        return QStringLiteral("tiktok:video:sd");
    case TikTokMediaSelector::videoWithWatermark:
        return QStringLiteral("tiktok:video:watermark");
    case TikTokMediaSelector::originalAudio:
        return QStringLiteral("tiktok:audio");
    case TikTokMediaSelector::photo:
        break;
    }
    // Photo index 3 gives "tiktok:photo:3"; a photo without an index gives "tiktok:photo:0".
    return QStringLiteral("tiktok:photo:") + QString::number(photoIndex.value_or(0));
}

} // namespace korvel
