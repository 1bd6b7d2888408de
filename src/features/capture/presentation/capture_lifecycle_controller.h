#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

class CaptureService;
class CaptureSideEffectRouter;

// Starts, pauses and ends floating capture, and routes the service's side
// effects while it runs. A failed start leaves capture stopped.
class CaptureLifecycleController final : public QObject {
    Q_OBJECT
public:
    CaptureLifecycleController(std::shared_ptr<CaptureService> service,
                               std::shared_ptr<CaptureSideEffectRouter> router, QObject* parent = nullptr);
    ~CaptureLifecycleController() override;

    // Both throw std::logic_error after dispose.
    QCoro::Task<> start();
    QCoro::Task<> pause();
    QCoro::Task<> dispose();
    bool isRunning() const { return m_running && !m_disposed; }

Q_SIGNALS:
    void runningChanged(bool running);

private:
    void sendRunning();

    std::shared_ptr<CaptureService> m_service;
    std::shared_ptr<CaptureSideEffectRouter> m_router;
    QMetaObject::Connection m_sideEffectSubscription;
    bool m_running = false;
    bool m_disposed = false;
};

} // namespace korvel
