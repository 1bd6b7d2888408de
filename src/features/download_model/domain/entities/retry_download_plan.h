#pragma once

#include "features/download_model/domain/entities/download_options.h"
#include "features/media_types/domain/playback_policies.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace korvel {

// One chosen chapter range, start and end from the beginning of the media.
struct ChapterRange {
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds end{0};
    bool operator==(const ChapterRange&) const = default;
};

// How one yt-dlp download runs, stored with its row so that every later run
// (retry, resume, restart) repeats the first run's container and options
// instead of following settings that changed since. The stored form is
// version 1; readers fill every absent key with its default, so older texts
// stay readable. The five run-time fields carry secrets or one-run overrides
// and are never written.
struct RetryDownloadPlan {
    static constexpr int kVersion = 1;

    std::optional<QString> format;
    std::optional<QString> sortOptions;
    std::optional<QString> videoFormat;
    std::optional<QString> audioFormat;
    std::optional<qint64> audioBitrateKbps;
    std::optional<QString> mergeFormatPriority;
    std::optional<QString> remuxVideo;
    std::optional<QString> recodeVideo;
    bool extractAudio = false;
    bool enforceUniversalPlaybackProfile = false;
    std::optional<PlaybackPlatformTarget> playbackTarget;
    std::optional<QString> outputVideoCodec;
    std::optional<QString> outputAudioCodec;
    std::optional<qint64> maxVideoHeight;
    std::optional<qint64> targetVideoHeight;
    bool forceKeyframesAtCuts = false;
    bool skipDownload = false;
    // Run-time only.
    std::optional<QString> cookiesFile;
    std::optional<QString> cookiesNetscapeContent;
    std::optional<QString> cookiesFromBrowser;
    std::optional<QString> resolvedMediaInfoJson;
    std::optional<QString> sourceUrlOverride;
    // Keeps a leased cookie file (`cookiesFile`) until the last copy of the
    // plan, the run's, is gone.
    std::shared_ptr<const void> cookiesFileLease;
    // Persisted again.
    std::optional<QString> youtubeAvailability;
    bool subtitlesEnabled = false;
    QStringList subtitlesLanguages{QStringLiteral("en")};
    QString subtitlesFormat = QStringLiteral("srt");
    bool embedSubtitles = false;
    bool includeAutoSubs = false;
    bool autoSubsOnly = false;
    bool requireSubtitles = false;
    DownloadOptions downloadOptions;
    bool sponsorBlockEnabled = false;
    QString sponsorBlockAction = QStringLiteral("skip");
    QStringList sponsorBlockCategories{QStringLiteral("sponsor")};
    bool splitChapters = false;
    bool liveFromStart = false;
    bool isLiveStream = false;
    QString filenameTemplate = QStringLiteral("%(title)s.%(ext)s");
    bool requireProcessTreeContainment = false;
    bool tiktokRemoveWatermark = true;
    QString customPostprocessorArgs;
    std::optional<std::vector<ChapterRange>> selectedChapterRanges;

    bool operator==(const RetryDownloadPlan&) const = default;

    // "version" 1 followed by every persisted key, in declaration order.
    QString toJsonString() const;
    // None for an empty, malformed, foreign (gallery) or newer text, or for any
    // value of the wrong type; never throws.
    static std::optional<RetryDownloadPlan> tryFromJsonString(const std::optional<QString>& text);

    // Persisted fields kept; the cookie file and browser set; the other
    // run-time fields cleared.
    RetryDownloadPlan withAuthentication(const std::optional<QString>& cookiesFile,
                                         const std::optional<QString>& cookiesFromBrowser,
                                         std::shared_ptr<const void> cookiesFileLease = {}) const;
    // Persisted fields kept; every run-time field cleared.
    RetryDownloadPlan withoutCookies() const;

    // An override of one field: absent leaves it, a present value (null
    // included) replaces it.
    template <class T> using Override = std::optional<T>;
    struct BrowserOverrides {
        Override<std::optional<QString>> format;
        // For the two flags a null leaves the field as it is.
        std::optional<bool> extractAudio;
        std::optional<bool> forceKeyframesAtCuts;
        Override<std::optional<QString>> cookiesFile;
        Override<std::optional<QString>> cookiesNetscapeContent;
        Override<std::optional<QString>> cookiesFromBrowser;
        Override<std::optional<QString>> resolvedMediaInfoJson;
        Override<std::optional<QString>> sourceUrlOverride;
    };
    RetryDownloadPlan copyWithBrowserOverrides(const BrowserOverrides& overrides) const;
};

} // namespace korvel
