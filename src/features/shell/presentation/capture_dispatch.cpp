#include "features/shell/presentation/capture_dispatch.h"

namespace korvel {

QCoro::Task<> dispatchCaptureDownloadRequest(ProxyRouteSnapshot route, CaptureDownloadRequest request,
                                             CaptureHomeRoute homeRoute, CaptureDirectStart directStart)
{
    if (request.directDownload) {
        auto starting = directStart(request, route);
        if (co_await std::move(starting))
            co_return;
    }
    auto routing = homeRoute(std::move(request), route);
    co_await std::move(routing);
}

} // namespace korvel
