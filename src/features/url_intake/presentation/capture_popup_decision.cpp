/*
 * Decides whether a URL came from the capture popup and reports the outcome of its download back
 * there. The setters leave tokens behind, consumeCaptureTokens turns them into a CaptureOrigin for
 * one decision, and that origin then travels with the download. A direct start reports through
 * maybeEmitDirectDownloadStarted, while a start through the sheet does so later through the
 * callback from configPopupRecorder.
 */
#include "features/url_intake/presentation/capture_popup_decision.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/url_normalizer.h"

#include <QPointer>
#include <utility>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

// Neither pointer may be null, as both are used later without a test.
CapturePopupDecision::CapturePopupDecision(std::shared_ptr<HomeDownloadRoad> road,
                                           std::shared_ptr<CapturePopupReports> popup, QObject* parent)
    : QObject(parent)
    , m_road(std::move(road))
    , m_popup(std::move(popup)) {}

void CapturePopupDecision::log(LogLevel level, const QString& line) const {
    m_road->ports().reports->log(level, line);
}

// A second call before the next decision replaces the first. The URL and the operation id are set
// together, so they always belong to the same request.
void CapturePopupDecision::setCaptureDirectDownload(const QString& url, const QString& operationId) {
    m_captureDirectDownloadUrl = url;
    m_captureOperationId = operationId;
}

void CapturePopupDecision::setCaptureMoreOptions(const QString& url) { m_captureMoreOptionsUrl = url; }

// The settings come by value, so the forced auto-start touches this copy and not the user's stored
// preference.
SettingsState CapturePopupDecision::downloadStartSettingsForOrigin(SettingsState settings,
                                                                   bool isCaptureDirect) {
    if (isCaptureDirect) {
        settings.autoStartDownloads = true;
    }
    return settings;
}

CapturePopupDecision::CaptureOrigin CapturePopupDecision::consumeCaptureTokens(const QString& url) {
    CaptureOrigin origin;
    origin.sourceUrl = url;
    // The exchange clears the token before the comparison, so a mismatch uses it up too: with a
    // token for A, deciding B gives direct = false, and a later decision on A is not direct
    // either.
    if (const std::optional<QString> token = std::exchange(m_captureDirectDownloadUrl, std::nullopt)) {
        const std::optional<QString> operationId = std::exchange(m_captureOperationId, std::nullopt);
        origin.direct = UrlNormalizer::same(*token, url);
        if (origin.direct) {
            origin.operationId = operationId;
            // The token's own spelling replaces the decided URL, so later reports and the retry
            // release name the address as the popup sent it.
            origin.sourceUrl = *token;
            log(LogLevel::info,
                u"[Capture] popup-originated download for "_s + *token + u" (manualMode preference still applies)"_s);
        } else {
            log(LogLevel::info, u"[Capture] direct download token URL mismatch (token="_s + *token + u", current="_s
                                    + url + u"); falling through"_s);
        }
    }
    // Checked apart from the direct token, so one decision can carry both flags.
    if (const std::optional<QString> token = std::exchange(m_captureMoreOptionsUrl, std::nullopt)) {
        // "More options" asks for the sheet even when the URL was canonicalised since.
        origin.moreOptions = true;
        // The comparison only picks the log line; the flag is already set.
        if (UrlNormalizer::same(*token, url)) {
            log(LogLevel::info, u"[Capture] popup More options forcing config dialog for "_s + *token);
        } else {
            log(LogLevel::info, u"[Capture] popup More options forcing config dialog after URL canonicalized (token="_s
                                    + *token + u", current="_s + url + u")"_s);
        }
    }
    return origin;
}

void CapturePopupDecision::maybeEmitDirectDownloadStarted(const CaptureOrigin& origin, const VideoInfo& info,
                                                          const DownloadStartResult& result) {
    if (!origin.direct) {
        return;
    }
    // An untitled video is reported under its URL.
    const PopupActionResult popup = result.started
        ? PopupActionResult::startedWith(info.title.isEmpty() ? info.url : info.title, std::nullopt, origin.operationId,
                                         origin.sourceUrl)
        : PopupActionResult::failedWith(m_road->ports().texts->translate(u"downloads.startFailedGeneric"_s), std::nullopt, origin.operationId,
                                        origin.sourceUrl);
    // Done before the report is sent and without waiting for it, so a failed report does not block
    // another try.
    if (!result.started) {
        releaseCaptureRetrySuppression(origin.sourceUrl);
    }
    const std::shared_ptr<CapturePopupReports> capture = m_popup;
    // The lambda captures nothing on purpose: its closure is gone when this method returns, while
    // parameters taken by value live on in the coroutine's frame.
    auto report = [](std::shared_ptr<CapturePopupReports> popupReports, PopupActionResult sent,
                     std::shared_ptr<IntakeReports> reports) -> QCoro::Task<> {
        try {
            auto sending = popupReports->setActionResult(std::move(sent));
            co_await std::move(sending);
        } catch (const std::exception&) {
            reports->log(LogLevel::warning, u"[Capture] setActionResult after direct download failed"_s);
        }
    };
    detach(report(capture, popup, m_road->ports().reports), this);
    if (result.started && result.downloadId) {
        capture->registerPopupOriginatedDownloadId(popup.operationId.value_or(QString()), *result.downloadId);
    }
}

// The result is an empty function for other origins, so a caller has to test it before calling.
std::function<void(const DownloadStartResult&)>
CapturePopupDecision::configPopupRecorder(const CaptureOrigin& origin, const VideoInfo& info) {
    if (!origin.direct) {
        return {};
    }
    // The callback may run after this object has gone, so it checks the lifetime before touching
    // members and holds its own copies of origin and info.
    const Lifetime life(this);
    return [this, life, origin, info](const DownloadStartResult& result) {
        if (!life) {
            return;
        }
        if (result.started) {
            maybeEmitDirectDownloadStarted(origin, info, result);
        } else {
            // A failure on this road is only registered under its operation id; no failed action
            // result is sent from here.
            m_popup->registerPopupStartFailure(origin.operationId.value_or(QString()));
        }
    };
}

// An exception is logged and stops here, so the caller still goes on to send its failure report.
void CapturePopupDecision::releaseCaptureRetrySuppression(const QString& url) {
    try {
        m_popup->allowDownloadRetry(url);
    } catch (const std::exception&) {
        log(LogLevel::warning, u"[Capture] failed to release retry suppression for "_s + url);
    }
}

} // namespace korvel
