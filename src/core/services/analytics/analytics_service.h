#pragma once

#include "core/binaries/single_flight.h"
#include "core/platform/monotonic_clock.h"
#include "core/platform/timer_source.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class BackendService;

// Usage and diagnostics events, queued in memory and sent in batches of at
// most 50 through the backend facade, obeying consent when they are tracked,
// while they wait and when they are sent. Never fails its callers.
class AnalyticsService final : public QObject {
    Q_OBJECT
public:
    using Category = TelemetryConsent::Category;
    static constexpr std::chrono::seconds kFlushDelay{60};
    struct Environment {
        std::shared_ptr<const Clock> clock;          // stamps sent with events
        std::shared_ptr<const MonotonicClock> elapsed; // the identity wait
        std::shared_ptr<TimerSource> timers;
        std::function<QVariantMap()> launchProperties;
        QString appVersion;
        QString buildNumber;
        // From the first event queued to the batch's sending.
        std::chrono::seconds flushDelay = kFlushDelay;
    };

    AnalyticsService(std::shared_ptr<BackendService> backend, std::function<QCoro::Task<bool>()> identityCheck,
                     std::shared_ptr<TelemetryConsent> consent, Environment environment, QObject* parent = nullptr);
    ~AnalyticsService() override;

    void track(const QString& eventType, const QVariantMap& properties = {},
               Category category = Category::usage);
    // True when everything queued was sent; false when the device identity
    // was not ready or a batch failed. Concurrent calls share one flush.
    QCoro::Task<bool> flush();
    void start();
    QCoro::Task<> dispose();

    int queuedCount() const { return int(m_queue.size()); }

private:
    struct QueuedEvent {
        QString eventType;
        Json data;
        Category category;
    };

    bool allowed(Category category) const;
    void scheduleFlush();
    void dropDisallowed();
    void trimToCap();
    Json withoutFieldsNeedingDiagnostics(const QString& eventType, Json data) const;
    QCoro::Task<bool> identityReady();
    QCoro::Task<bool> flushAndReset();
    QCoro::Task<bool> flushQueuedBatches();
    void handleConsentChanged();

    std::shared_ptr<BackendService> m_backend;
    std::function<QCoro::Task<bool>()> m_identityCheck;
    std::shared_ptr<TelemetryConsent> m_consent;
    Environment m_env;
    std::optional<Microseconds> m_firstNotReadyAt;
    std::deque<QueuedEvent> m_queue;
    std::unique_ptr<TimerSource::Handle> m_flushTimer;
    SingleFlight<bool> m_runningFlush;
    // State: start() opens the service again after a dispose.
    bool m_disposed = false;
    int m_consentListener = 0;
};

} // namespace korvel
