#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <QStringList>
#include <algorithm>

namespace korvel {

namespace {
// Only the argument is lower-cased, so the sets must hold lower-case entries without a dot: "JPG"
// is found, ".jpg" is not.
bool extensionIn(const QString& extension, const QStringList& set) { return set.contains(extension.toLower()); }
} // namespace

bool GalleryDlItem::isVideo() const
{
    static const QStringList videos{"mp4", "webm", "mkv", "mov", "avi"};
    return extensionIn(extension, videos);
}

bool GalleryDlItem::isImage() const
{
    static const QStringList images{"jpg", "jpeg", "png", "webp", "gif", "bmp", "tiff", "avif", "heic"};
    return extensionIn(extension, images);
}

bool GalleryDlItem::isAudio() const
{
    static const QStringList audio{"mp3", "m4a", "aac", "opus", "ogg", "wav", "flac"};
    return extensionIn(extension, audio);
}

QString GalleryDlInfo::fallbackTitleFor(const QList<GalleryDlItem>& items, const std::optional<QString>& uploader)
{
    const bool hasImage = std::any_of(items.cbegin(), items.cend(), [](const auto& i) { return i.isImage(); });
    const bool hasVideo = std::any_of(items.cbegin(), items.cend(), [](const auto& i) { return i.isVideo(); });
    const bool videoOnly = hasVideo && !hasImage;
    // A blank uploader counts as none. Images mixed with videos under " Ann " give "Post by Ann",
    // and without a name "Media".
    const QString name = uploader ? uploader->trimmed() : QString();
    if (!name.isEmpty())
        return (videoOnly ? QStringLiteral("Video by ") : QStringLiteral("Post by ")) + name;
    if (videoOnly)
        return QStringLiteral("Video");
    if (hasImage && !hasVideo)
        return QStringLiteral("Image");
    return QStringLiteral("Media");
}

QString toString(GalleryDlErrorType type)
{
    // Indexed by the enum's value, so the order here must stay that of GalleryDlErrorType.
    static const char* const names[] = {"binaryNotFound", "loginRequired", "noResults", "rateLimited",
                                        "networkError",   "timeout",       "unsupportedUrl", "unknown"};
    return QStringLiteral("GalleryDlErrorType.") + QLatin1String(names[static_cast<int>(type)]);
}

// The text for what() is built once here, from the type and message initialised before it.
GalleryDlException::GalleryDlException(GalleryDlErrorType type, QString message)
    : m_type(type)
    , m_message(std::move(message))
    , m_what(toString().toStdString())
{
}

QString GalleryDlException::toString() const
{
    return QStringLiteral("GalleryDlException(") + korvel::toString(m_type) + QStringLiteral("): ") + m_message;
}

} // namespace korvel
