/*
 * Settles small questions about one item: which audio format and quality a preset means, which
 * details of the picked entry fill gaps in the extracted info, and which page an article item came
 * from. The last two act only when the source platform is exactly "unknown" and otherwise hand
 * back the info unchanged or nothing. No state is kept between calls.
 */
#include "features/executions/domain/execution_item_rules.h"

#include "core/utils/blank_text.h"
#include "features/download_model/domain/services/output_metadata_policy.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel::ExecutionItemRules {

namespace {

const QString kUnknownPlatform = QStringLiteral("unknown");

// Empty parts are skipped, so a trailing slash does not matter: the path /clips/a.mp4/ gives
// a.mp4. An invalid URL or a bare host gives an empty string.
QString lastPathSegment(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid())
        return {};
    const QStringList segments = parsed.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.isEmpty() ? QString() : segments.last();
}

// Titles an extractor makes up when a page names nothing.
bool isPlaceholderTitle(const QString& title, const QString& url, const VideoInfo& info) {
    if (title.isEmpty())
        return true;
    const QString segment = lastPathSegment(url);
    if (!segment.isEmpty()) {
        // Strips the last extension only, so clip.tar.gz is compared both whole and as clip.tar.
        static const QRegularExpression extension(QStringLiteral("\\.[^.]+$"));
        QString bare = segment;
        bare.remove(extension);
        if (title == segment || title == bare)
            return true;
    }
    const std::optional<QDate> uploaded =
        info.uploadDate ? std::optional<QDate>(info.uploadDate->date()) : std::nullopt;
    // Rebuilds the title the output policy gives from platform, uploader and upload date. An
    // extracted title equal to it says nothing the page itself named.
    const QString generated =
        DownloadOutputMetadataPolicy::resolveTitle(MediaType::video, info.platform.value_or(QString()),
                                                   std::nullopt, std::nullopt, info.uploader, uploaded);
    return title == generated || DownloadOutputMetadataPolicy::isGenericTitle(title);
}

} // namespace

// Trimming and lowercasing come before the test, so " Auto " and a blank container both give mp3,
// while "M4A" gives m4a.
QString resolvedAudioFormat(const FormatPresetExtended& preset) {
    const QString container = preset.containerFormat.trimmed().toLower();
    return container.isEmpty() || container == QStringLiteral("auto") ? QStringLiteral("mp3") : container;
}

// Container opus at 160 gives the text "OPUS · 160kbps", the URL field "ytdlp:audio:opus" and a
// tbr of 160. That field holds a marker naming the format, not an address. Without a bitrate the
// text is just "OPUS" and tbr is not set.
Quality audioOnlyQuality(const FormatPresetExtended& preset) {
    const QString format = resolvedAudioFormat(preset);
    Quality quality;
    quality.qualityText = format.toUpper();
    if (preset.audioBitrate)
        quality.qualityText +=
            QStringLiteral(" · ") + QString::number(*preset.audioBitrate) + QStringLiteral("kbps");
    quality.encryptedUrl = QStringLiteral("ytdlp:audio:") + format;
    quality.mediaType = MediaType::audio;
    quality.isVideoOnly = false;
    quality.isAudioOnly = true;
    if (preset.audioBitrate)
        quality.tbr = double(*preset.audioBitrate);
    return quality;
}

// The extracted info has priority: an entry's value goes in only where the extraction gave nothing
// of use, and a blank entry value replaces nothing.
VideoInfo videoInfoWithSelectedEntryMetadata(VideoInfo info, const std::optional<QString>& author,
                                             const QString& url, const QString& sourcePlatform,
                                             const std::optional<QString>& thumbnail,
                                             const std::optional<QString>& title) {
    if (sourcePlatform != kUnknownPlatform)
        return info;
    const QString entryTitle = trimmedOr(title);
    const QString entryThumbnail = trimmedOr(thumbnail);
    const QString entryAuthor = trimmedOr(author);
    const QString extractedTitle = info.title.trimmed();
    if (!entryTitle.isEmpty() && isPlaceholderTitle(extractedTitle, url, info))
        info.title = entryTitle;
    if (trimmedOr(info.thumbnail).isEmpty() && !entryThumbnail.isEmpty())
        info.thumbnail = entryThumbnail;
    // Only presence is tested, so an author that is set stays even if its name is blank.
    if (!info.author && !entryAuthor.isEmpty())
        info.author = Author{entryAuthor, std::nullopt, std::nullopt};
    return info;
}

// Gives the page only for ids that start with "structured:" and only when it differs from the
// item's own URL, since an equal one would add nothing.
std::optional<QString> structuredArticleSourcePageUrl(const std::optional<QString>& canonicalMediaId,
                                                      const QString& url,
                                                      const std::optional<QString>& rawUrl,
                                                      const QString& sourcePlatform) {
    const QString page = trimmedOr(rawUrl);
    if (sourcePlatform != kUnknownPlatform || !canonicalMediaId ||
        !canonicalMediaId->startsWith(QStringLiteral("structured:")) || page.isEmpty() || page == url)
        return std::nullopt;
    return page;
}

} // namespace korvel::ExecutionItemRules
