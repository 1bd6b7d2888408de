/*
 * Turns a resolved TikTok catalog into what a download start works with: selectItems picks the
 * items the options ask for, qualityFor gives an item its label and key, and postInfo wraps the
 * finished qualities in a VideoInfo. No state is kept between calls. An item must be passed with
 * the catalog it came from, because a photo without a variant is known by its position there.
 */
#include "features/download_submission/data/tiktok_catalog_outputs.h"

#include "features/extraction/data/gallerydl/gallery_resolved_infos.h"

#include <stdexcept>

namespace korvel::TikTokCatalogOutputs {

using namespace Qt::Literals::StringLiterals;

namespace {

// Blank text counts as missing, which lets postInfo go on to its next source.
std::optional<QString> trimmedText(const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

// The result follows the order of the options below, not that of the catalog, and is empty when
// nothing fits.
QList<GalleryDlItem> selectItems(const GalleryDlInfo& catalog, const TikTokDownloadOptions& options) {
    const QList<GalleryDlItem>& items = catalog.items;
    QList<GalleryDlItem> chosen;
    const auto add = [&chosen](const std::optional<GalleryDlItem>& item) {
        if (item) {
            chosen.append(*item);
        }
    };
    if (options.hdVideo) {
        const auto hd = firstTikTokVariant(items, TikTokMediaSelector::hdVideoNoWatermark);
        // Without an HD variant the preferred video stands in; the SD and watermarked options have
        // no such substitute and add nothing.
        add(hd ? hd : selectPreferredTikTokVideo(items));
    }
    if (options.sdVideo) {
        add(firstTikTokVariant(items, TikTokMediaSelector::sdVideoNoWatermark));
    }
    if (options.watermarkedVideo) {
        add(firstTikTokVariant(items, TikTokMediaSelector::videoWithWatermark));
    }
    if (options.mp3Audio) {
        auto audio = firstTikTokVariant(items, TikTokMediaSelector::originalAudio);
        // With no variant marked as original audio, the first audio item of the catalog is taken.
        if (!audio) {
            const auto found = std::find_if(items.cbegin(), items.cend(), [](const auto& i) { return i.isAudio(); });
            audio = found != items.cend() ? std::optional<GalleryDlItem>(*found) : std::nullopt;
        }
        add(audio);
    }
    if (options.photos) {
        QList<GalleryDlItem> photos;
        for (const GalleryDlItem& item : items) {
            if (item.tiktokVariant && item.tiktokVariant->selector == TikTokMediaSelector::photo) {
                photos.append(item);
            }
        }
        // Plain images count only when no item is marked as a photo, so the two kinds are not
        // mixed.
        if (photos.isEmpty()) {
            for (const GalleryDlItem& item : items) {
                if (item.isImage()) {
                    photos.append(item);
                }
            }
        }
        chosen.append(photos);
    }
    return chosen;
}

QString qualityKey(const GalleryDlInfo& catalog, const GalleryDlItem& item) {
    if (item.tiktokVariant) {
        return u"gallerydl:"_s + item.tiktokVariant->replaySelector();
    }
    if (item.isVideo()) {
        return u"gallerydl:tiktok:video"_s;
    }
    if (item.isAudio()) {
        return u"gallerydl:tiktok:audio"_s;
    }
    // Photos are numbered from 1 among the images alone: in a catalog of a video and two photos,
    // the last one gets "gallerydl:tiktok:photo:2".
    int number = 0;
    for (const GalleryDlItem& candidate : catalog.items) {
        if (!candidate.isImage()) {
            continue;
        }
        ++number;
        if (candidate.index == item.index && candidate.url == item.url) {
            return u"gallerydl:tiktok:photo:"_s + QString::number(number);
        }
    }
    // Reached when the item is neither video nor audio and no image of this catalog has both its
    // index and its URL.
    throw std::logic_error("TikTok photo is not present in its resolved catalog");
}

QString qualityLabel(const GalleryDlInfo& catalog, const GalleryDlItem& item) {
    if (item.tiktokVariant) {
        return item.tiktokVariant->displayLabel();
    }
    if (item.isAudio()) {
        return u"MP3 audio"_s;
    }
    if (!item.isImage()) {
        return u"HD video"_s;
    }
    // Takes the number after the key's last colon, so "gallerydl:tiktok:photo:2" reads "Photo 2".
    // The key and label cannot disagree, and a foreign photo throws here too.
    return u"Photo "_s + qualityKey(catalog, item).section(QLatin1Char(':'), -1);
}

Quality qualityFor(const GalleryDlInfo& catalog, const GalleryDlItem& item) {
    Quality quality;
    quality.qualityText = qualityLabel(catalog, item);
    // An unknown size gives empty text and an empty filesizeBytes, not zero.
    quality.size = item.filesize ? QString::number(*item.filesize) + u" bytes"_s : QString();
    // The key travels in encryptedUrl, so this field holds no web address here.
    quality.encryptedUrl = qualityKey(catalog, item);
    quality.mediaType = item.isVideo() ? MediaType::video : item.isAudio() ? MediaType::audio : MediaType::image;
    quality.filesizeBytes = item.filesize;
    return quality;
}

VideoInfo postInfo(const QString& url, const GalleryDlInfo& catalog, const std::optional<VideoPreview>& preview,
                   QList<Quality> qualities) {
    VideoInfo info;
    info.url = url;
    // A catalog title of spaces and a preview title "Cat " give "Cat"; with both blank the fixed
    // text is used.
    info.title = trimmedText(catalog.title)
                     .value_or(trimmedText(preview ? preview->title : std::nullopt).value_or(u"TikTok post"_s));
    // Unlike the title, thumbnail and uploader go by presence alone: an empty text in the catalog
    // still wins over the preview.
    info.thumbnail = catalog.thumbnail ? catalog.thumbnail : (preview ? preview->thumbnailUrl : std::nullopt);
    info.extractor = u"tiktok"_s;
    info.description = catalog.description;
    info.duration = catalog.duration;
    info.platform = u"tiktok"_s;
    info.uploader = catalog.uploader ? catalog.uploader : (preview ? preview->uploader : std::nullopt);
    info.uploadDate = catalog.uploadDate;
    info.downloadMethod = u"gallerydl"_s;
    info.availableQualities = std::move(qualities);
    return info;
}

} // namespace korvel::TikTokCatalogOutputs
