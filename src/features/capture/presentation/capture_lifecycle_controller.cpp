/*
 * Runs the capture service and, while it runs, passes the side effects it emits on to the router.
 * start() waits for the service and connects only once that has succeeded; pause() and dispose()
 * disconnect first and then wait for the service to end. The two flags carry the state:
 * `m_running` follows start and pause, `m_disposed` is final and overrides it in isRunning().
 * Failures of the service are logged here and don't reach the caller.
 */
#include "features/capture/presentation/capture_lifecycle_controller.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/capture/presentation/capture_service.h"
#include "features/capture/presentation/capture_side_effect_router.h"

#include <stdexcept>

namespace korvel {

CaptureLifecycleController::CaptureLifecycleController(std::shared_ptr<CaptureService> service,
                                                       std::shared_ptr<CaptureSideEffectRouter> router,
                                                       QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_router(std::move(router)) {
    if (!m_service || !m_router)
        throw std::invalid_argument("CaptureLifecycleController needs its service and its router");
}

CaptureLifecycleController::~CaptureLifecycleController() { disconnect(m_sideEffectSubscription); }

QCoro::Task<> CaptureLifecycleController::start() {
    // Calling after dispose is a mistake of the caller and throws, whereas starting twice is
    // harmless and returns quietly below.
    if (m_disposed)
        throw std::logic_error("CaptureLifecycleController.start() called after dispose()");
    if (m_running)
        co_return;
    // The controller may be destroyed while the service starts. `life` tells that after the wait,
    // and the local `service` keeps the service alive until its start has finished.
    const Lifetime life(this);
    const std::shared_ptr<CaptureService> service = m_service;
    const Caught<void> started = co_await caught(service->start());
    // `life` must be tested first, because `m_disposed` can't be read once the controller is gone.
    // A dispose() during the wait also ends here, so no subscription is made after it.
    if (!life || m_disposed)
        co_return;
    if (started.isFailure()) {
        m_running = false;
        sendRunning();
        disconnect(m_sideEffectSubscription);
        appLogger().error(QStringLiteral("[CaptureLifecycle] service start failed"), started.exceptionOrNull());
        co_return;
    }
    // Each side effect is dispatched without waiting for the one before.
    m_sideEffectSubscription = connect(service.get(), &CaptureService::sideEffect, this,
                                       [this, router = m_router](const CaptureSideEffect& effect) {
                                           detach(router->handle(effect), this);
                                       });
    // Set only after the connection exists, so whoever hears runningChanged(true) can count on
    // effects being routed.
    m_running = true;
    sendRunning();
    appLogger().info(QStringLiteral("[CaptureLifecycle] started"));
}

QCoro::Task<> CaptureLifecycleController::pause() {
    if (m_disposed)
        throw std::logic_error("CaptureLifecycleController.pause() called after dispose()");
    if (!m_running)
        co_return;
    // The flag and the subscription go before the wait: a second pause() returns at once, and
    // effects emitted while the service stops are no longer routed. After the wait no member is
    // touched, which is why start()'s lifetime check isn't needed here.
    m_running = false;
    sendRunning();
    disconnect(m_sideEffectSubscription);
    const std::shared_ptr<CaptureService> service = m_service;
    const Caught<void> stopped = co_await caught(service->stop());
    if (stopped.isFailure())
        appLogger().error(QStringLiteral("[CaptureLifecycle] service stop failed"), stopped.exceptionOrNull());
    appLogger().info(QStringLiteral("[CaptureLifecycle] paused"));
}

QCoro::Task<> CaptureLifecycleController::dispose() {
    if (m_disposed)
        co_return;
    // Set before anything else, so a repeated dispose() returns at once and a start() still
    // waiting gives up. `m_running` may stay true, but isRunning() answers false from here on.
    m_disposed = true;
    sendRunning();
    disconnect(m_sideEffectSubscription);
    const std::shared_ptr<CaptureService> service = m_service;
    const Caught<void> disposed = co_await caught(service->dispose());
    if (disposed.isFailure())
        appLogger().error(QStringLiteral("[CaptureLifecycle] service dispose failed"), disposed.exceptionOrNull());
    appLogger().info(QStringLiteral("[CaptureLifecycle] disposed"));
}

void CaptureLifecycleController::sendRunning() {
    Q_EMIT runningChanged(isRunning());
}

} // namespace korvel
