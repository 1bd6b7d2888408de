#include "features/url_intake/presentation/home_download_controller.h"

#include <QPointer>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Built outside the coroutine that shows it.
HomeDownloadPrompter::Arguments preferenceSavedArguments(const QString& platform, const QString& quality) {
    return {{u"platform"_s, platform}, {u"quality"_s, quality}};
}

} // namespace

PlatformQualityPreference HomeDownloadController::preferenceFromConfig(const DownloadConfig& config,
                                                                       VideoPlatform platform) {
    const Quality& first = config.selectedQualities.first();
    PlatformQualityPreference preference;
    preference.platform = platform;
    preference.qualityText = first.qualityText;
    preference.mediaType = first.mediaType;
    preference.fileType = config.fileType;
    preference.qualityIntent = config.qualityIntent;
    preference.qualityTarget = config.qualityTarget;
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
    preference.embedThumbnail = config.embedThumbnail;
    preference.embedMetadata = config.embedMetadata;
    preference.embedChapters = config.embedChapters;
    return preference;
}

QCoro::Task<> HomeDownloadController::rememberPlatformChoice(VideoPlatform platform, DownloadConfig config) {
    if (!m_services.savePlatformPreference || config.selectedQualities.isEmpty()) {
        co_return;
    }
    QPointer<HomeDownloadController> self(this);
    const QString platformName = VideoPlatformX::displayName(platform, m_services.tr);
    const QString qualityText = config.selectedQualities.first().qualityText;
    bool saved = true;
    try {
        auto saving = m_services.savePlatformPreference(preferenceFromConfig(config, platform));
        co_await std::move(saving);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!self) {
        co_return;
    }
    if (!saved) {
        log(LogLevel::error, u"Failed to save platform preference"_s);
        toast(ToastKind::error, u"home.preferenceSaveFailed"_s);
        co_return;
    }
    log(LogLevel::info, u"💾 Saved preference for "_s + platformName + u": "_s + qualityText);
    toast(ToastKind::success, u"home.preferenceSaved"_s, preferenceSavedArguments(platformName, qualityText));
}

} // namespace korvel
