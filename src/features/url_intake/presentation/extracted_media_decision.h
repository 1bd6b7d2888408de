#pragma once

#include "features/download_submission/domain/home_download_road.h"
#include "features/url_intake/presentation/capture_popup_decision.h"
#include "features/url_intake/presentation/intake_prompter.h"
#include "features/url_intake/presentation/start_checks.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// What was in force when a URL was submitted.
struct DownloadSubmissionSnapshot {
    ActivePresetState activePreset;
    SettingsState settings;
    ProxyRouteSnapshot proxyRoute;
    bool suppressInteractiveFallback = false;
};

// The decision of one extracted URL: the format a page's catalog entry
// chose, a single quality or an image gallery starts at once, then the active preset's match, then the platform's saved
// choice, else the sheet asks (never for a submission that may open no
// dialog). TikTok posts start their chosen outputs. An automatic start's
// toast offers an "Edit" that reopens the sheet.
class ExtractedMediaDecision final : public QObject {
public:
    // The ports of the download road this flow uses.
    struct RoadPorts {
        std::shared_ptr<IntakeSettings> settings;
        std::shared_ptr<StartNotices> notices;
        std::shared_ptr<IntakeReports> reports;
        std::shared_ptr<DownloadRowCommands> rows;
        std::shared_ptr<HomeLibraryServices> library;
        std::shared_ptr<PageFormatChoices> formats;
    };

    // `flow` ends once the home flows are disposed.
    ExtractedMediaDecision(std::shared_ptr<HomeDownloadRoad> road, RoadPorts ports,
                           std::shared_ptr<IntakePrompter> prompter, CapturePopupDecision& capture,
                           StartChecks& checks, Lifetime flow, QObject* parent = nullptr);

    // True when a download started.
    QCoro::Task<bool> decide(VideoInfo info, DownloadSubmissionSnapshot snapshot, ProxyRouteSnapshot proxyRoute);
    // The request's own address replaces the extracted one when it is a web address.
    static VideoInfo bindVideoInfoToDownloadRequest(VideoInfo info, const std::optional<QString>& requestUrl);
    // The extraction's quality of the format a page's catalog entry chose;
    // a video without sound takes the best audio beside it.
    static std::optional<Quality> catalogFormatQuality(const VideoInfo& info, const QString& formatId);
    static std::optional<DownloadConfig> configFromSavedPreference(const PlatformQualityPreference& preference,
                                                                   const Quality& quality);
    // The "Edit" of the saved-preference toast: a choice in the sheet becomes
    // the platform's remembered choice.
    QCoro::Task<> editSavedPreference(VideoInfo info, VideoPlatform platform);
    // The "Edit" of the active-preset toast: a choice in the sheet replaces
    // the preset's download while that has not finished, else starts beside it.
    QCoro::Task<> editPresetDownload(VideoInfo info, std::optional<qint64> presetDownloadId,
                                     ProxyRouteSnapshot proxyRoute, SettingsState settings);

private:
    using CaptureOrigin = CapturePopupDecision::CaptureOrigin;
    QCoro::Task<bool> decideTikTok(VideoInfo info, FormatPresetExtended preset, SettingsState settings,
                                   CaptureOrigin origin, bool manual, ProxyRouteSnapshot route);
    QCoro::Task<bool> startTikTokOutputs(VideoInfo info, FormatPresetExtended preset, SettingsState settings,
                                         CaptureOrigin origin, TikTokDownloadOptions options, ProxyRouteSnapshot route,
                                         QString emptyKey);
    QCoro::Task<DownloadStartResult> startWithPresetQuality(VideoInfo info, Quality quality,
                                                            FormatPresetExtended preset, SettingsState settings,
                                                            ProxyRouteSnapshot route);
    // Shows the toast of an automatic start with its "Edit" action.
    void editableToast(const QString& key, const IntakePrompter::Arguments& arguments,
                       std::function<void(ExtractedMediaDecision&)> edit);
    static IntakePrompter::Arguments presetToastArguments(const QString& description, const QString& quality);
    static IntakePrompter::Arguments savedPreferenceToastArguments(const QString& title,
                                                                   const QString& platform);
    void log(LogLevel level, const QString& line) const;
    void toast(ToastKind kind, const QString& key, const StartNotices::Arguments& arguments = {}) const;

    std::shared_ptr<HomeDownloadRoad> m_road;
    RoadPorts m_ports;
    std::shared_ptr<IntakePrompter> m_prompter;
    CapturePopupDecision& m_capture;
    StartChecks& m_checks;
    Lifetime m_flow;
};

} // namespace korvel
