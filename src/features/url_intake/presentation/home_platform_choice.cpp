#include "features/url_intake/presentation/home_download_controller.h"

#include "core/utils/async/detach.h"
#include "core/utils/url/platform_detector.h"

#include <QPointer>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The automatic starts' toasts stay long enough to reach their "Edit".
constexpr std::chrono::milliseconds kEditableToastDuration{5000};

// Built outside the coroutine that shows it.
HomeDownloadPrompter::Arguments preferenceSavedArguments(const QString& platform, const QString& quality) {
    return {{u"platform"_s, platform}, {u"quality"_s, quality}};
}

using PreferenceSaver = std::function<QCoro::Task<void>(PlatformQualityPreference)>;

// True when the store kept the choice.
QCoro::Task<bool> keepPreference(PreferenceSaver save, PlatformQualityPreference preference) {
    bool kept = true;
    try {
        auto saving = save(std::move(preference));
        co_await std::move(saving);
    } catch (const std::exception&) {
        kept = false;
    }
    co_return kept;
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
    auto saving = keepPreference(m_services.savePlatformPreference, preferenceFromConfig(config, platform));
    const bool saved = co_await std::move(saving);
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

void HomeDownloadController::editableToast(const QString& key,
                                           const HomeDownloadPrompter::Arguments& arguments,
                                           std::function<void(HomeDownloadController&)> edit) {
    if (m_disposed) {
        return;
    }
    // The toast may outlive the controller: its action finds it through a guard.
    QPointer<HomeDownloadController> self(this);
    m_prompter->actionToast(
        ToastKind::success, key, arguments, u"common.edit"_s,
        [self, edit = std::move(edit)] {
            if (self && !self->m_disposed) {
                edit(*self);
            }
        },
        kEditableToastDuration);
}

QCoro::Task<> HomeDownloadController::editSavedPreference(VideoInfo info, VideoPlatform platform) {
    QPointer<HomeDownloadController> self(this);
    auto choosing = m_prompter->chooseDownloadConfig(info, platform, std::nullopt, 1);
    const std::optional<DownloadConfig> chosen = co_await std::move(choosing);
    if (!self || m_disposed || !chosen || chosen->selectedQualities.isEmpty() ||
        !m_services.savePlatformPreference) {
        co_return;
    }
    const QString platformName = VideoPlatformX::displayName(platform, m_services.tr);
    const QString qualityText = chosen->selectedQualities.first().qualityText;
    auto saving = keepPreference(m_services.savePlatformPreference, preferenceFromConfig(*chosen, platform));
    const bool saved = co_await std::move(saving);
    if (!self) {
        co_return;
    }
    if (!saved) {
        log(LogLevel::error, u"Failed to update platform preference"_s);
        co_return;
    }
    toast(ToastKind::success, u"home.preferenceSaved"_s, preferenceSavedArguments(platformName, qualityText));
}

QCoro::Task<> HomeDownloadController::editPresetDownload(VideoInfo info,
                                                         std::optional<qint64> presetDownloadId,
                                                         ProxyRouteSnapshot proxyRoute,
                                                         SettingsState settings) {
    QPointer<HomeDownloadController> self(this);
    const VideoPlatform platform = PlatformDetector::detectPlatform(info.url);
    auto choosing = m_prompter->chooseDownloadConfig(info, platform, std::nullopt, 1);
    const std::optional<DownloadConfig> chosen = co_await std::move(choosing);
    if (!self || m_disposed || !chosen || chosen->selectedQualities.isEmpty()) {
        co_return;
    }
    // A finished file is the user's: only an unfinished preset download is replaced.
    std::optional<qint64> replaced;
    for (const DownloadEntity& row : currentRows()) {
        if (presetDownloadId && row.id == *presetDownloadId && row.status != DownloadStatus::completed) {
            replaced = row.id;
        }
    }
    if (replaced) {
        const HomeDownloadServices services = m_services;
        auto discarding = discardStartedDownloads(services, QList<qint64>{*replaced});
        co_await std::move(discarding);
        if (!self || m_disposed) {
            co_return;
        }
    }
    auto starting = startDownloadWithConfig(info, *chosen, {}, proxyRoute, settings);
    co_await std::move(starting);
}

QCoro::Task<> HomeDownloadController::saveOverridesAsDefaults(DownloadConfig config) {
    if (!m_services.saveFormatDefaults || !config.hasOverrides()) {
        co_return;
    }
    QPointer<HomeDownloadController> self(this);
    bool held = false;
    bool failed = false;
    try {
        auto saving = m_services.saveFormatDefaults(std::move(config));
        held = co_await std::move(saving);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        log(LogLevel::error, u"Failed to save global download defaults"_s);
        toast(ToastKind::error, u"home.preferenceSaveFailed"_s);
    } else if (held) {
        log(LogLevel::info, u"💾 Saved format overrides as global defaults"_s);
    } else {
        toast(ToastKind::error, u"home.preferenceSaveFailed"_s);
    }
}

} // namespace korvel
