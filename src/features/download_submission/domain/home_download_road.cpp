/*
 * Cancels and purges rows, and turns a configuration's choices into a platform preference and
 * notice arguments. The functions keep no state, so they work from their parameters alone.
 */
#include "features/download_submission/domain/home_download_road.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

// Both parameters are taken by value, so the coroutine holds its own copies while it is suspended
// between rows.
QCoro::Task<> HomeDownloadRoad::discardStartedDownloads(std::shared_ptr<DownloadRowCommands> rows,
                                                        QList<qint64> ids) {
    for (const qint64 id : ids) {
        // The ids are handled one after another, and a row's cancel is awaited to its end before
        // its purge begins, so the two never overlap for one row.
        auto cancelling = rows->cancel(id);
        co_await std::move(cancelling);
        auto purging = rows->purge(id);
        co_await std::move(purging);
    }
}

PlatformQualityPreference HomeDownloadRoad::preferenceFromConfig(const DownloadConfig& config,
                                                                 VideoPlatform platform) {
    // The selection must not be empty, because first() needs an element. With several qualities
    // selected, just the first one shapes the preference.
    const Quality& first = config.selectedQualities.first();
    PlatformQualityPreference preference;
    preference.platform = platform;
    preference.qualityText = first.qualityText;
    preference.mediaType = first.mediaType;
    preference.fileType = config.fileType;
    preference.qualityIntent = config.qualityIntent;
    preference.qualityTarget = config.qualityTarget;
    // An override that is not set leaves its preference field at the default; it is not written as
    // an empty text.
    if (config.videoCodecOverride) {
        preference.videoCodec = toString(*config.videoCodecOverride);
    }
    if (config.audioCodecOverride) {
        preference.audioCodec = toString(*config.audioCodecOverride);
    }
    if (config.containerFormatOverride) {
        preference.containerFormat = toString(*config.containerFormatOverride);
    }
    if (config.fpsOverride) {
        preference.fpsPreference = toString(*config.fpsOverride);
    }
    preference.maxResolution = config.maxResolutionOverride;
    preference.subtitlesEnabled = config.subtitlesEnabled;
    preference.subtitlesLanguages = config.subtitlesLanguages;
    preference.subtitlesFormat = config.subtitlesFormat;
    preference.sponsorBlockEnabled = config.sponsorBlockEnabled;
    preference.sponsorBlockAction = config.sponsorBlockAction;
    preference.sponsorBlockCategories = config.sponsorBlockCategories;
    preference.embedThumbnail = config.downloadOptions.embedThumbnail;
    preference.embedMetadata = config.downloadOptions.embedMetadata;
    preference.embedChapters = config.downloadOptions.embedChapters;
    return preference;
}

StartNotices::Arguments HomeDownloadRoad::preferenceSavedArguments(const QString& platform,
                                                                   const QString& quality) {
    return {{u"platform"_s, platform}, {u"quality"_s, quality}};
}

} // namespace korvel
