/*
 * Carries a capture popup's request through to the download it leads to and reports the outcome
 * back. The setters leave marks that consumeCaptureTokens reads once and turns into an origin;
 * that origin travels by value with the start, so the result can be matched to the popup's
 * operation later. The TikTok half takes its options from a dialog or the saved profile, and both
 * ways meet in startTikTokOutputs, which hands the road a recorder for the popup.
 */
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/domain/preset_download_config.h"

#include "core/utils/async/detach.h"
#include "core/utils/url/url_normalizer.h"

#include <QPointer>
#include <utility>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

// ---- Capture popup tokens ----------------------------------------------------------------------

void HomeDownloadController::setCaptureDirectDownload(const QString& url, const QString& operationId) {
    // The URL and operation id belong together: consumeCaptureTokens takes both at once, and a
    // second call before that replaces the first pair.
    m_captureDirectDownloadUrl = url;
    m_captureOperationId = operationId;
}

void HomeDownloadController::setCaptureMoreOptions(const QString& url) { m_captureMoreOptionsUrl = url; }

// Settings arrive by value, so auto start is forced on for this start alone and the caller's copy
// keeps its own value.
SettingsState HomeDownloadController::downloadStartSettingsForOrigin(SettingsState settings, bool isCaptureDirect) {
    if (isCaptureDirect) {
        settings.autoStartDownloads = true;
    }
    return settings;
}

HomeDownloadController::CaptureOrigin HomeDownloadController::consumeCaptureTokens(const QString& url) {
    CaptureOrigin origin;
    origin.sourceUrl = url;
    // The exchange clears the mark whether or not it fits, so it cannot act on a later link. If
    // link A was marked and link B comes first, B goes on without a direct origin, and A's mark
    // and operation id are gone.
    if (const std::optional<QString> token = std::exchange(m_captureDirectDownloadUrl, std::nullopt)) {
        const std::optional<QString> operationId = std::exchange(m_captureOperationId, std::nullopt);
        origin.direct = UrlNormalizer::same(*token, url);
        if (origin.direct) {
            origin.operationId = operationId;
            // From here on the reports and the retry release use the URL as the token spelled it,
            // which may differ from the one passed in.
            origin.sourceUrl = *token;
            log(LogLevel::info,
                u"[Capture] popup-originated download for "_s + *token + u" (manualMode preference still applies)"_s);
        } else {
            log(LogLevel::info, u"[Capture] direct download token URL mismatch (token="_s + *token + u", current="_s
                                    + url + u"); falling through"_s);
        }
    }
    if (const std::optional<QString> token = std::exchange(m_captureMoreOptionsUrl, std::nullopt)) {
        // "More options" asks for the sheet even when the URL was canonicalised since.
        origin.moreOptions = true;
        if (UrlNormalizer::same(*token, url)) {
            log(LogLevel::info, u"[Capture] popup More options forcing config dialog for "_s + *token);
        } else {
            log(LogLevel::info, u"[Capture] popup More options forcing config dialog after URL canonicalized (token="_s
                                    + *token + u", current="_s + url + u")"_s);
        }
    }
    return origin;
}

void HomeDownloadController::maybeEmitDirectDownloadStarted(const CaptureOrigin& origin, const VideoInfo& info,
                                                            const DownloadStartResult& result) {
    if (!origin.direct) {
        return;
    }
    const PopupActionResult popup = result.started
        ? PopupActionResult::startedWith(info.title.isEmpty() ? info.url : info.title, std::nullopt, origin.operationId,
                                         origin.sourceUrl)
        : PopupActionResult::failedWith(text(u"downloads.startFailedGeneric"_s), std::nullopt, origin.operationId,
                                        origin.sourceUrl);
    // Without this, a link whose start failed could stay suppressed when the user tries it again.
    if (!result.started) {
        releaseCaptureRetrySuppression(origin.sourceUrl);
    }
    const std::shared_ptr<CapturePopupReports> capture = m_intake.capturePopup;
    // The coroutine lambda captures nothing and takes what it needs as parameters: those live in
    // its frame, while captures would die with the lambda when this method returns.
    auto report = [](std::shared_ptr<CapturePopupReports> popupReports, PopupActionResult sent,
                     std::shared_ptr<IntakeReports> reports) -> QCoro::Task<> {
        try {
            auto sending = popupReports->setActionResult(std::move(sent));
            co_await std::move(sending);
        } catch (const std::exception&) {
            reports->log(LogLevel::warning, u"[Capture] setActionResult after direct download failed"_s);
        }
    };
    detach(report(capture, popup, m_ports.reports), this);
    // A start without a download id is still reported as a success, but there is no id to
    // register.
    if (result.started && result.downloadId) {
        capture->registerPopupOriginatedDownloadId(popup.operationId.value_or(QString()), *result.downloadId);
    }
}

std::function<void(const DownloadStartResult&)> HomeDownloadController::configPopupRecorder(const CaptureOrigin& origin,
                                                                                            const VideoInfo& info) {
    if (!origin.direct) {
        return {};
    }
    QPointer<HomeDownloadController> self(this);
    // The closure may run after the controller is gone, hence the guarded pointer; origin and info
    // are copied so they outlast this call. A start that is not direct gets an empty function
    // instead.
    return [self, origin, info](const DownloadStartResult& result) {
        if (!self) {
            return;
        }
        if (result.started) {
            self->maybeEmitDirectDownloadStarted(origin, info, result);
        } else {
            self->m_intake.capturePopup->registerPopupStartFailure(origin.operationId.value_or(QString()));
        }
    };
}

// A standard exception is logged and swallowed here, so the failed start can still be reported to
// the popup.
void HomeDownloadController::releaseCaptureRetrySuppression(const QString& url) {
    try {
        m_intake.capturePopup->allowDownloadRetry(url);
    } catch (const std::exception&) {
        log(LogLevel::warning, u"[Capture] failed to release retry suppression for "_s + url);
    }
}

// ---- TikTok posts --------------------------------------------------------------------------------

QCoro::Task<bool> HomeDownloadController::decideTikTok(VideoInfo info, FormatPresetExtended preset,
                                                       SettingsState settings, CaptureOrigin origin, bool manual,
                                                       ProxyRouteSnapshot route) {
    // Guards the code after each wait: self is tested first, as m_disposed is a member and cannot
    // be read once the controller is gone.
    QPointer<HomeDownloadController> self(this);
    if (manual) {
        auto asking = m_prompter->showTikTokPostDownloadDialog(info.url, std::nullopt);
        const std::optional<TikTokDownloadOptions> chosen = co_await std::move(asking);
        if (!self || m_disposed || !chosen) {
            co_return false;
        }
        auto starting = startTikTokOutputs(std::move(info), std::move(preset), std::move(settings), std::move(origin),
                                           *chosen, std::move(route), u"tiktokDownload.outputsUnavailableChooseAgain"_s);
        co_return co_await std::move(starting);
    }
    const std::optional<TikTokDownloadOptions> profile =
        m_ports.settings->tiktokDownloadProfile();
    TikTokDownloadOptions options = profile.value_or(TikTokDownloadOptions{});
    if (m_ports.library) {
        // A library brand saves where its download destination now points.
        auto reading = readLibraryDownloadDestination();
        // Replaces the folder from the profile; if this one is blank, startTikTokOutputs falls
        // back to the preset's.
        options.saveLocation = co_await std::move(reading);
        if (!self || m_disposed) {
            co_return false;
        }
    }
    auto starting = startTikTokOutputs(std::move(info), std::move(preset), std::move(settings), std::move(origin),
                                       std::move(options), std::move(route), u"tiktokDownload.outputsUnavailable"_s);
    co_return co_await std::move(starting);
}

QCoro::Task<bool> HomeDownloadController::startTikTokOutputs(VideoInfo info, FormatPresetExtended preset,
                                                             SettingsState settings, CaptureOrigin origin,
                                                             TikTokDownloadOptions options, ProxyRouteSnapshot route,
                                                             QString emptyKey) {
    const QList<Quality> selected = selectTikTokProfileQualities(info, options);
    if (selected.isEmpty()) {
        toast(ToastKind::warning, emptyKey);
        co_return false;
    }
    // The first quality shapes the config, then the full list becomes its selection: with three
    // outputs, the first serves as the model and all three are selected. The empty check above is
    // what makes first() valid.
    DownloadConfig config = buildConfigFromPreset(preset, selected.first());
    config.selectedQualities = selected;
    const QString location = options.saveLocation.value_or(QString()).trimmed();
    std::optional<QString> basePath = preset.saveLocation;
    if (!location.isEmpty()) {
        basePath = location;
    }
    // Built before the start because it copies info, which the call below moves away.
    auto recorder = configPopupRecorder(origin, info);
    auto starting = m_road->startDownloadWithConfig(std::move(info), std::move(config), std::move(recorder), std::move(route),
                                            std::move(settings), {}, basePath, origin.direct, {}, {},
                                            std::move(options));
    co_return co_await std::move(starting);
}

} // namespace korvel
