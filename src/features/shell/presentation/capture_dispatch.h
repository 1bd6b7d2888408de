#pragma once

#include "core/network/proxy_url.h"
#include "features/capture/domain/capture_download_request.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

using CaptureHomeRoute = std::function<QCoro::Task<>(CaptureDownloadRequest request, ProxyRouteSnapshot route)>;
// True when the download started in the background (or its failure was reported).
using CaptureDirectStart = std::function<QCoro::Task<bool>(CaptureDownloadRequest request, ProxyRouteSnapshot route)>;

// A popup download request: a direct one starts in the background when it
// can, leaving the main window as it is; every other goes to the home screen.
QCoro::Task<> dispatchCaptureDownloadRequest(ProxyRouteSnapshot route, CaptureDownloadRequest request,
                                             CaptureHomeRoute homeRoute, CaptureDirectStart directStart);

} // namespace korvel
