/*
 * Flattens a resolved post into the gallery result shape, post facts from the catalog and one item
 * from each receipt, and builds the text of the resolution errors.
 */
#include "features/extraction/data/tiktok/tiktok_resolved_post.h"

namespace korvel {

GalleryDlInfo TikTokResolvedPost::toGalleryDlInfo() const
{
    GalleryDlInfo info;
    info.url = catalog.url;
    info.title = catalog.title;
    info.description = catalog.description;
    info.uploader = catalog.author;
    info.thumbnail = catalog.thumbnailUrl;
    info.duration = catalog.duration;
    info.uploadDate = catalog.publishedAt;
    info.category = QStringLiteral("tiktok");
    for (qsizetype i = 0; i < receipts.size(); ++i) {
        const TikTokVariantReceipt& receipt = receipts[i];
        GalleryDlItem item;
        item.index = int(i) + 1;
        item.url = receipt.url;
        item.filename = receipt.filename;
        item.extension = receipt.variant.extension;
        item.filesize = receipt.variant.filesize;
        item.width = receipt.variant.width;
        item.height = receipt.variant.height;
        item.label = receipt.label;
        item.headers = receipt.headers;
        item.tiktokVariant = receipt.variant.identity;
        info.items.append(item);
    }
    return info;
}

// The parameter is already moved from when m_what is built, so it reads m_message, which is
// declared and therefore initialised first. Storing the joined text lets what() return a pointer
// that lasts as long as the exception.
TikTokResolutionError::TikTokResolutionError(const char* kind, QString message)
    : m_message(std::move(message))
    , m_what(std::string(kind) + ": " + m_message.toStdString())
{
}

} // namespace korvel
