/*
 * Turns a gallery-dl result into the list of qualities a user can pick from, and narrows down the
 * media candidates of an article page. The builder sorts items by kind, adds "all" offers where
 * several share a kind, and gives each quality a locator that later tells a download plan what to
 * fetch. The candidate functions are separate from that: they compare parsed links and answer with
 * nothing when the choice stays ambiguous. Text that does not parse as an absolute URL never
 * matches.
 */
#include "features/extraction/domain/extraction/gallery_video_info_builder.h"

#include "core/logging/app_logger.h"
#include "core/utils/files/file_utils.h"
#include "features/extraction/domain/extraction/direct_file_name.h"
#include "features/download_model/domain/services/output_metadata_policy.h"

#include <QSet>
#include <QUrl>

namespace korvel {

namespace {

// Needs both sides, otherwise the text is empty. The leading space lets callers append it
// directly: "Image 2" becomes "Image 2 (1080x1350)".
QString dimensions(const GalleryDlItem& item)
{
    if (!item.width || !item.height)
        return {};
    return QStringLiteral(" (%1x%2)").arg(*item.width).arg(*item.height);
}

QString itemSizeText(const GalleryDlItem& item)
{
    return item.filesize ? FileUtils::formatBytes(*item.filesize, 1) : QString();
}

bool isTikTok(const GalleryDlInfo& info) { return info.category == QStringLiteral("tiktok"); }

// The locator travels in the encryptedUrl field, where GalleryDownloadPlan::forNewDownload reads
// it back.
Quality quality(QString label, QString size, QString locator, MediaType type, std::optional<qint64> bytes = {})
{
    Quality q;
    q.qualityText = std::move(label);
    q.size = std::move(size);
    q.encryptedUrl = std::move(locator);
    q.mediaType = type;
    q.filesizeBytes = bytes;
    return q;
}

std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

std::optional<QUrl> parsedUrl(const QString& text)
{
    // Strict mode refuses malformed text instead of repairing it. The scheme test is needed as
    // well, because a relative path alone is a valid QUrl.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

bool pathEndsWithAny(const QString& text, const QStringList& suffixes)
{
    const auto url = parsedUrl(text);
    if (!url)
        return false;
    // Only the path is tested, so "clip.mp4?x=1" still ends in ".mp4". It is lower-cased here, so
    // the suffixes must be lower-case too.
    const QString path = url->path().toLower();
    return std::any_of(suffixes.cbegin(), suffixes.cend(), [&path](const QString& s) { return path.endsWith(s); });
}

// The file a link names when the gallery engine resolved that link to
// itself: one item of the link's own extension, with no page title or
// uploader around it.
std::optional<DirectFileName> directFileOf(const QString& url, const GalleryDlInfo& info)
{
    // A result without a page title carries the stand-in its parser gives it.
    const bool pageTitled = trimmedOrNone(info.title)
                            && *info.title != GalleryDlInfo::fallbackTitleFor(info.items, info.uploader);
    if (info.items.size() != 1 || trimmedOrNone(info.uploader) || pageTitled)
        return std::nullopt;
    auto file = DirectFileName::fromUrl(url);
    // The item must be the very type the link names; a ".jpg" link that led to an mp4 is no linked
    // file.
    if (!file || file->extension != info.items.front().extension.toLower())
        return std::nullopt;
    return file;
}

// The one offer of a linked file: its type and, when known, its size in pixels.
QString directFileLabel(const GalleryDlItem& item, const QString& kind)
{
    return item.extension.toUpper() + QLatin1Char(' ') + kind + dimensions(item);
}

} // namespace

// A TikTok variant is named by its replay selector, any other item by its index. Equal keys make
// addStream treat TikTok entries as duplicates.
QString GalleryVideoInfoBuilder::qualityKey(const GalleryDlInfo& info, const GalleryDlItem& item)
{
    if (isTikTok(info) && item.tiktokVariant)
        return QStringLiteral("gallerydl:") + item.tiktokVariant->replaySelector();
    return QStringLiteral("gallerydl:") + QString::number(item.index);
}

Result<VideoInfo> GalleryVideoInfoBuilder::build(const QString& url, const GalleryDlInfo& info)
{
    // These lists point into info.items, so they are valid only while info is. An item of no known
    // kind gets into none of them and is never offered.
    QList<const GalleryDlItem*> images, videos, audio;
    for (const auto& item : info.items) {
        if (item.isImage())
            images.append(&item);
        else if (item.isVideo())
            videos.append(&item);
        else if (item.isAudio())
            audio.append(&item);
    }

    const std::optional<DirectFileName> direct = directFileOf(url, info);
    QList<Quality> qualities;
    // A single image gets just its own offer. From two on, an "all" offer comes first and the
    // single ones follow.
    if (images.size() == 1) {
        const auto& item = *images.front();
        qualities.append(quality(direct ? directFileLabel(item, QStringLiteral("image"))
                                        : QStringLiteral("Image") + dimensions(item) + QStringLiteral(" .") + item.extension,
                                 item.filesize ? itemSizeText(item) : QStringLiteral("Original quality"),
                                 qualityKey(info, item), MediaType::image, item.filesize));
    } else if (images.size() > 1) {
        qualities.append(quality(QStringLiteral("All %1 images").arg(images.size()),
                                 QStringLiteral("Download all as individual files"),
                                 QStringLiteral("gallerydl:all:%1").arg(images.size()), MediaType::image));
        for (const auto* item : images) {
            const QString label = isTikTok(info) && item->tiktokVariant
                                      ? item->tiktokVariant->displayLabel()
                                      : QStringLiteral("Image %1").arg(item->index) + dimensions(*item)
                                            + QStringLiteral(" .") + item->extension;
            qualities.append(quality(label, itemSizeText(*item), qualityKey(info, *item), MediaType::image,
                                     item->filesize));
        }
    }
    // TikTok results get no offer for all videos, only the separate entries below.
    if (videos.size() > 1 && !isTikTok(info)) {
        qualities.append(quality(QStringLiteral("All %1 videos").arg(videos.size()),
                                 QStringLiteral("Download all as individual files"),
                                 QStringLiteral("gallerydl:all_videos:%1").arg(videos.size()), MediaType::video));
    }
    // Shared by the video and audio loops. For TikTok the first entry with a given locator wins
    // and later ones are dropped; elsewhere repeats are kept.
    QSet<QString> given;
    const auto addStream = [&](const GalleryDlItem& item, MediaType type, const QString& fallbackLabel) {
        const QString locator = qualityKey(info, item);
        if (isTikTok(info) && given.contains(locator))
            return;
        given.insert(locator);
        const auto label = trimmedOrNone(item.label);
        // The item's own label wins over the built one, even for a linked file, unless it is
        // blank.
        qualities.append(
            quality(label.value_or(fallbackLabel), itemSizeText(item), locator, type, item.filesize));
    };
    for (const auto* item : videos) {
        addStream(*item, MediaType::video,
                  direct ? directFileLabel(*item, QStringLiteral("video"))
                         : QStringLiteral("Video %1").arg(item->index) + dimensions(*item) + QStringLiteral(" .")
                               + item->extension);
    }
    for (const auto* item : audio)
        addStream(*item, MediaType::audio,
                  direct ? directFileLabel(*item, QStringLiteral("audio")) : QStringLiteral("Audio .") + item->extension);

    // Reached when the result is empty or no item has a known extension.
    if (qualities.isEmpty())
        return Result<VideoInfo>::failure(AppException::download(QStringLiteral("No downloadable content found")));

    // One video is enough to title a mixed post as video; audio counts only when there are neither
    // videos nor images.
    const MediaType titleType = !videos.isEmpty() ? MediaType::video
                                : !images.isEmpty() ? MediaType::image
                                                    : MediaType::audio;
    VideoInfo result;
    result.url = url;
    // A linked file keeps its file title unchanged, because linkedFileOf compares against it when
    // the download starts.
    result.title = direct ? direct->title
                          : DownloadOutputMetadataPolicy::resolveTitle(
                                titleType, info.category, info.title, info.description, info.uploader,
                                info.uploadDate ? std::optional<QDate>(info.uploadDate->date()) : std::nullopt);
    result.thumbnail = info.thumbnail;
    result.extractor = info.category;
    result.platform = info.category;
    result.description = info.description;
    result.duration = info.duration;
    result.uploader = info.uploader;
    result.uploadDate = info.uploadDate;
    result.downloadMethod = QStringLiteral("gallerydl");
    result.availableQualities = qualities;
    appLogger().info(QStringLiteral("✅ [gallery-dl] Built VideoInfo: %1 (%2 qualities: %3 images, %4 videos)")
                         .arg(result.title)
                         .arg(qualities.size())
                         .arg(images.size())
                         .arg(videos.size()));
    return Result<VideoInfo>::success(std::move(result));
}

// Without a preferred link all candidates come back. With one, the answer is a single candidate or
// none: first by media path, then by a name equal to the page title, ignoring case and outer
// spaces.
QList<StructuredArticleMediaCandidate>
ArticleCandidates::select(const QList<StructuredArticleMediaCandidate>& candidates,
                          const std::optional<QString>& preferredMediaUrl,
                          const std::optional<QString>& sourcePageTitle)
{
    const QString preferred = preferredMediaUrl.value_or(QString()).trimmed();
    if (preferred.isEmpty())
        return candidates;
    QList<StructuredArticleMediaCandidate> samePath;
    for (const auto& candidate : candidates) {
        if (hasSameMediaPath(candidate.contentUrl, preferred))
            samePath.append(candidate);
    }
    if (samePath.size() == 1)
        return samePath;
    const QString title = sourcePageTitle.value_or(QString()).trimmed().toLower();
    if (title.isEmpty())
        return {};
    // With two or more path matches the title only decides among those; with no path match it
    // searches all candidates. Two on the same path, one of them named like the page, give that
    // one.
    const auto& pool = samePath.size() >= 2 ? samePath : candidates;
    QList<StructuredArticleMediaCandidate> named;
    for (const auto& candidate : pool) {
        if (candidate.name && candidate.name->trimmed().toLower() == title)
            named.append(candidate);
    }
    // Two candidates with the same name are as undecided as none, so both cases give an empty
    // list.
    return named.size() == 1 ? named : QList<StructuredArticleMediaCandidate>();
}

// Query and fragment are left out, so links that differ only in their parameters are the same
// media. The path is compared with its case, scheme and host without.
bool ArticleCandidates::hasSameMediaPath(const QString& a, const QString& b)
{
    const auto x = parsedUrl(a);
    const auto y = parsedUrl(b);
    if (!x || !y)
        return false;
    const auto defaultPort = [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        // Fills in the usual port, so an https link with ":443" equals one without a port. Other
        // schemes without a port give -1.
        return url.port(scheme == QStringLiteral("https") ? 443 : scheme == QStringLiteral("http") ? 80 : -1);
    };
    return x->scheme().toLower() == y->scheme().toLower() && x->host().toLower() == y->host().toLower()
           && defaultPort(*x) == defaultPort(*y) && x->path() == y->path();
}

bool ArticleCandidates::looksLikeDirectMediaUrl(const QString& url)
{
    static const QStringList suffixes{".m3u8", ".mpd", ".f4m", ".mp4", ".m4v", ".webm", ".mov",
                                      ".mkv",  ".mp3", ".m4a", ".aac", ".ogg", ".opus"};
    return pathEndsWithAny(url, suffixes);
}

// These three suffixes are also in the direct media list, so a manifest passes both checks; ask
// this one to tell it from a plain file.
bool ArticleCandidates::isAdaptiveManifest(const QString& url)
{
    static const QStringList suffixes{".m3u8", ".mpd", ".f4m"};
    return pathEndsWithAny(url, suffixes);
}

} // namespace korvel
