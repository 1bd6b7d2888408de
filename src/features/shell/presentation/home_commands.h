#pragma once

#include "core/network/proxy_url.h"
#include "features/capture/domain/capture_download_request.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace korvel {

// What the shell asks of the home screen: its shortcuts, drops, links and
// window events end here. The home screen's state implements it.
class HomeCommands {
public:
    virtual ~HomeCommands() = default;

    virtual void focusUrl() = 0;
    virtual void focusSearch() = 0;
    virtual void resetDownloadManagerNavigation() = 0;
    virtual void pasteUrlAndStart() = 0;
    virtual void setUrlAndStart(const QString& text) = 0;
    virtual void showBatchImport(const QString& initialText) = 0;
    virtual void checkClipboard() = 0;
    // A website link's address, put into the field for the user to look at.
    virtual void offerWebsiteDownload(const QString& url) = 0;
    // A website link the user confirmed; an empty address was unusable.
    virtual void handleWebsiteDownloadDeepLink(const QString& url, const QString& quality) = 0;
    virtual void pauseAllDownloads() = 0;
    virtual void resumeAllDownloads() = 0;
    // The capture popup's hand-overs, each done once its start has ended.
    virtual QCoro::Task<> handleCaptureDownloadRequest(CaptureDownloadRequest request, ProxyRouteSnapshot route) = 0;
    virtual QCoro::Task<> handleCapturePlaylistOpen(QString url) = 0;
};

} // namespace korvel

Q_DECLARE_INTERFACE(korvel::HomeCommands, "org.korvel.HomeCommands")
