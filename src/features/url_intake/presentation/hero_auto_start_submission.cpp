/*
 * Builds a one-entry submission for a single media link from the link and its hint alone, so the
 * URL stands in for the title. A recognised YouTube id replaces the link with its standard watch
 * address and supplies the key and thumbnail; other links are keyed by their URL.
 */
#include "features/url_intake/presentation/hero_auto_start_submission.h"

#include "features/download_runtime/domain/runtime/download_archive_service.h"

#include <QRegularExpression>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

std::optional<QString> youTubeVideoIdForUrl(const QString& url, VideoPlatform platform) {
    if (platform != VideoPlatform::youtube) {
        return std::nullopt;
    }
    static const QRegularExpression shape(u"^[A-Za-z0-9_-]{11}$"_s);
    const auto id = DownloadArchiveService::extractVideoId(url);
    // The extracted id counts only if it has the expected shape: one of 10 characters gives none,
    // and the link is then handled by its URL.
    return id && shape.match(*id).hasMatch() ? id : std::nullopt;
}

std::optional<SourceBrowseDownloadSubmission>
heroAutoStartSubmission(const QString& link, const SourceInputHint& hint, const QString& downloadPath,
                        const ActivePresetState& activePreset, TikTokDownloadOptions tiktokOptions) {
    if (activePreset.useManualMode || hint.inputKind != SourceInputKind::singleMedia) {
        return std::nullopt;
    }
    QString url = link;
    const std::optional<QString> videoId = youTubeVideoIdForUrl(url, hint.platform);
    if (videoId) {
        url = u"https://www.youtube.com/watch?v="_s + *videoId;
    }
    // The first non-blank folder wins: the TikTok options for a TikTok link, then the preset, then
    // downloadPath. A TikTok folder of spaces with D:/clips in the preset gives D:/clips.
    QString saveLocation;
    if (hint.platform == VideoPlatform::tiktok) {
        saveLocation = tiktokOptions.saveLocation.value_or(QString()).trimmed();
    }
    if (saveLocation.isEmpty()) {
        saveLocation = activePreset.currentConfig.saveLocation.value_or(QString()).trimmed();
    }
    if (saveLocation.isEmpty()) {
        saveLocation = downloadPath;
    }
    const std::optional<QString> thumbnail =
        videoId ? std::optional<QString>(u"https://i.ytimg.com/vi/"_s + *videoId + u"/hqdefault.jpg"_s) : std::nullopt;

    SourceSelectedEntry entry;
    // The prefix keeps keys made from a URL distinct from bare video ids.
    entry.key = {hint.platform, videoId ? *videoId : u"url:"_s + url};
    entry.url = url;
    entry.canonicalUrl = url;
    entry.title = url;
    entry.thumbnail = thumbnail;
    entry.stableIdentity = videoId.has_value();

    SourceBrowseDownloadSubmission submission;
    submission.result.platform = hint.platform;
    submission.result.kind = SourceKind::singleMedia;
    submission.result.stability = SourceStability::invocationSnapshot;
    submission.result.sourceUrl = url;
    submission.result.title = url;
    submission.result.page.pageSize = 1;
    submission.result.capabilities = {SourceCapability::directDownload};
    submission.result.thumbnail = thumbnail;
    submission.result.totalCount = 1;
    submission.selection = {entry};
    submission.preset = activePreset.currentConfig;
    submission.preset.saveLocation = saveLocation;
    // Written here as well as to the preset, so both name the same folder.
    tiktokOptions.saveLocation = saveLocation;
    submission.tiktokOptions = tiktokOptions;
    return submission;
}

} // namespace korvel
