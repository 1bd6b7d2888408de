#pragma once

#include "features/download_submission/domain/home_download_road.h"
#include "features/url_intake/domain/capture_popup_reports.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// The capture popup's part in deciding one URL: its tokens, each read once
// and cleared by the next decision, and the popup told how a direct
// download it asked for went.
class CapturePopupDecision final : public QObject {
public:
    // What the capture tokens said of the URL being decided.
    struct CaptureOrigin {
        bool direct = false;
        bool moreOptions = false;
        std::optional<QString> operationId;
        QString sourceUrl;
    };

    CapturePopupDecision(std::shared_ptr<HomeDownloadRoad> road, std::shared_ptr<CapturePopupReports> popup,
                         QObject* parent = nullptr);

    // A direct download asked for in the popup, and its "More options".
    void setCaptureDirectDownload(const QString& url, const QString& operationId);
    void setCaptureMoreOptions(const QString& url);
    // A capture direct download starts even with auto-start off.
    static SettingsState downloadStartSettingsForOrigin(SettingsState settings, bool isCaptureDirect);

    CaptureOrigin consumeCaptureTokens(const QString& url);
    // Tells the popup of a direct download's start; a failed one may be asked for again.
    void maybeEmitDirectDownloadStarted(const CaptureOrigin& origin, const VideoInfo& info,
                                        const DownloadStartResult& result);
    // What a start through the sheet reports to the popup; empty for a URL it did not send.
    std::function<void(const DownloadStartResult&)> configPopupRecorder(const CaptureOrigin& origin,
                                                                        const VideoInfo& info);

private:
    void releaseCaptureRetrySuppression(const QString& url);
    void log(LogLevel level, const QString& line) const;

    std::shared_ptr<HomeDownloadRoad> m_road;
    std::shared_ptr<CapturePopupReports> m_popup;
    std::optional<QString> m_captureDirectDownloadUrl;
    std::optional<QString> m_captureOperationId;
    std::optional<QString> m_captureMoreOptionsUrl;
};

} // namespace korvel
