/*
 * Derives from a download's options what the media output step should produce and how long the
 * result must play. Both functions only read the request, so they give the same answer before and
 * after the run.
 */
#include "features/ytdlp/data/ytdlp/ytdlp_media_output_request.h"

#include "features/ytdlp/data/ytdlp/ytdlp_download_request.h"

namespace korvel {
namespace {

// A single container name; lists and rules ("mp4/mkv", "webm>mp4") leave the choice to yt-dlp.
std::optional<QString> containerOf(const std::optional<QString>& value) {
    if (!value) {
        return std::nullopt;
    }
    const QString name = value->trimmed().toLower();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('>'))) {
        return std::nullopt;
    }
    return name;
}

} // namespace

std::optional<double> wholeMediaSeconds(const YtDlpDownloadRequest& request) {
    const YtDlpDownloadOptions& o = request.options;
    // Any SponsorBlock action other than "mark" counts as cutting, since marking leaves the
    // media's length as it was.
    const bool cut = (o.sponsorBlock.enabled && o.sponsorBlock.action != QLatin1String("mark")) ||
                     !o.selectedChapterRanges.isEmpty() || o.splitChapters || o.liveFromStart ||
                     (o.customPostprocessorArgs && !o.customPostprocessorArgs->trimmed().isEmpty());
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // lengths.
    if (cut || !request.extractedSeconds || !(*request.extractedSeconds > 0)) {
        return std::nullopt;
    }
    return request.extractedSeconds;
}

MediaOutputRequest mediaOutputRequestFor(const YtDlpDownloadOptions& options) {
    MediaOutputRequest request;
    request.audioOnly = options.extractAudio;
    std::optional<QString> container;
    if (options.extractAudio) {
        container = containerOf(options.audioFormat);
        if (options.audioBitrateKbps && *options.audioBitrateKbps > 0) {
            request.audioBitrateKbps = *options.audioBitrateKbps;
        }
    } else {
        // Recoding outranks remuxing, and both outrank the preferred format. A rule counts as no
        // choice: recode "webm>mp4" with remux "mkv" gives "mkv".
        container = containerOf(options.recodeVideo);
        if (!container) {
            container = containerOf(options.remuxVideo);
        }
        if (!container) {
            container = containerOf(options.videoFormat);
        }
    }
    request.container = container.value_or(QStringLiteral("auto"));
    return request;
}

} // namespace korvel
