/*
 * Queues events in memory, stamps them with time and build details, and sends them in batches once
 * a full batch waits or a timer fires. track() fills the queue; flush() empties it for the timer,
 * for full batches and for dispose(), after identityReady() has agreed. Consent is applied on
 * entry, on a consent change and again before each batch. A failed batch returns to the front of
 * the queue, and the cap is applied again. Coroutines here test a Lifetime after a suspension
 * before they touch members.
 */
#include "core/services/analytics/analytics_service.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/backend/backend_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/json_variant.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr size_t kQueueCap = 150;
constexpr size_t kBatchSize = 50;
constexpr auto kIdentityWait = std::chrono::seconds(120);

// Names the kinds trimToCap() gives up last; the match is exact and case-sensitive.
bool isRetained(const QString& eventType)
{
    static const QStringList retained{u"download_complete"_s,     u"download_error"_s,        u"download_cancel"_s,
                                      u"download_interrupted"_s,  u"binary_setup_finished"_s, u"binary_setup_closed"_s,
                                      u"ytdlp_update_result"_s};
    return retained.contains(eventType);
}

} // namespace

AnalyticsService::AnalyticsService(std::shared_ptr<BackendService> backend,
                                   std::function<QCoro::Task<bool>()> identityCheck,
                                   std::shared_ptr<TelemetryConsent> consent, Environment environment,
                                   QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_identityCheck(std::move(identityCheck))
    , m_consent(std::move(consent))
    , m_env(std::move(environment))
{
    const Lifetime life(this);
    m_consentListener = m_consent->addListener([this, life] {
        if (life)
            handleConsentChanged();
    });
}

AnalyticsService::~AnalyticsService()
{
    m_consent->removeListener(m_consentListener);
}

bool AnalyticsService::allowed(Category category) const
{
    return m_consent->allows(category);
}

// Strips fields but keeps the event, and depends on the crash report consent, not on the event's
// category. It runs when an event is queued and again in dropDisallowed(), as that consent can be
// withdrawn while the event waits.
Json AnalyticsService::withoutFieldsNeedingDiagnostics(const QString& eventType, Json data) const
{
    if (eventType == u"download_start"_s && !m_consent->crashReportsEnabled()) {
        data.erase("retry_source");
        data.erase("advice_id");
    }
    return data;
}

void AnalyticsService::track(const QString& eventType, const QVariantMap& properties, Category category)
{
    if (!allowed(category))
        return;
    Json data = Json::object();
    // One value that cannot be converted drops the whole event, and the caller sees no exception.
    try {
        for (auto it = properties.begin(); it != properties.end(); ++it)
            data[toStdString(it.key())] = jsonFromVariant(it.value());
    } catch (const std::exception& error) {
        appLogger().debug(u"Analytics: dropped "_s + eventType + u", not JSON: "_s + QString::fromUtf8(error.what()));
        return;
    }
    // Written after the caller's properties, so a property with one of these three names is
    // overwritten.
    data["client_ts_ms"] = toMillisecondsSinceEpoch(m_env.clock->now());
    data["app_version"] = toStdString(m_env.appVersion);
    data["build"] = toStdString(m_env.buildNumber);
    m_queue.push_back({eventType, withoutFieldsNeedingDiagnostics(eventType, std::move(data)), category});
    // With 150 events already queued, the one just added can be the one removed here.
    trimToCap();
    if (m_queue.size() >= kBatchSize)
        detach(flush(), this);
    else
        scheduleFlush();
}

void AnalyticsService::scheduleFlush()
{
    if (m_disposed || m_queue.empty()) {
        m_flushTimer.reset();
        return;
    }
    // A pending timer is not restarted, so steady tracking cannot keep pushing the flush back.
    if (m_flushTimer)
        return;
    const Lifetime life(this);
    m_flushTimer = m_env.timers->singleShot(m_env.flushDelay, [this, life] {
        if (!life)
            return;
        m_flushTimer.reset();
        detach(flush(), this);
    });
}

void AnalyticsService::dropDisallowed()
{
    std::erase_if(m_queue, [this](const QueuedEvent& event) { return !allowed(event.category); });
    for (QueuedEvent& event : m_queue)
        event.data = withoutFieldsNeedingDiagnostics(event.eventType, std::move(event.data));
}

// Example: a failed batch of 50 put back before 120 newer events makes 170, so the walk from the
// back erases up to 20 ordinary ones. Erasing while the index counts down shifts only entries
// already visited.
void AnalyticsService::trimToCap()
{
    if (m_queue.size() <= kQueueCap)
        return;
    // The newest ordinary events go first; the retained kinds are kept.
    for (size_t index = m_queue.size(); index-- > 0 && m_queue.size() > kQueueCap;) {
        if (!isRetained(m_queue[index].eventType))
            m_queue.erase(m_queue.begin() + qsizetype(index));
    }
    // Still over the cap means only retained kinds are left; the newest of them, at the back, are
    // cut.
    if (m_queue.size() > kQueueCap)
        m_queue.resize(kQueueCap);
}

QCoro::Task<bool> AnalyticsService::flush()
{
    m_flushTimer.reset();
    dropDisallowed();
    // A running flush may hold the last events outside the queue, so an empty queue alone does not
    // mean everything was sent.
    if (m_queue.empty() && !m_runningFlush.running())
        co_return true;
    const Lifetime life(this);
    auto running = m_runningFlush.run([this, life]() -> QCoro::Task<bool> {
        if (!life)
            co_return false;
        co_return co_await flushAndReset();
    });
    co_return co_await std::move(running);
}

QCoro::Task<bool> AnalyticsService::flushAndReset()
{
    const Lifetime life(this);
    // caught() holds the outcome, so the timer is set again even after an exception, which
    // dataOrThrow() then raises.
    const Caught<bool> sent = co_await caught(flushQueuedBatches());
    // A failed or partial flush is tried again a minute later.
    if (life)
        scheduleFlush();
    co_return sent.dataOrThrow();
}

// Lets events go without a ready identity once 120 seconds have passed since the first refusal.
// First refused at 10 s, a flush at 70 s is held back and one at 130 s goes through; later ones
// pass too, until a ready answer clears the mark.
QCoro::Task<bool> AnalyticsService::identityReady()
{
    const Lifetime life(this);
    bool ready = true;
    try {
        auto check = m_identityCheck();
        ready = co_await std::move(check);
    } catch (...) {
        ready = true; // a broken check never stalls analytics
    }
    // The service may have gone while the check ran (its last flush at the end).
    if (!life)
        co_return false;
    if (ready) {
        m_firstNotReadyAt.reset();
        co_return true;
    }
    const Microseconds now = m_env.elapsed->elapsed();
    if (!m_firstNotReadyAt)
        m_firstNotReadyAt = now;
    co_return now - *m_firstNotReadyAt >= kIdentityWait;
}

QCoro::Task<bool> AnalyticsService::flushQueuedBatches()
{
    const Lifetime life(this);
    if (!m_queue.empty()) {
        auto checking = identityReady();
        const bool ready = co_await std::move(checking);
        if (!life || !ready)
            co_return false;
    }
    // The local copy keeps the backend alive during a send even if the service is destroyed
    // meanwhile.
    auto backend = m_backend;
    while (true) {
        // Consent may have changed while the previous batch was being sent; events tracked in that
        // time are picked up by this loop too.
        dropDisallowed();
        if (m_queue.empty())
            co_return true;
        const size_t count = std::min(kBatchSize, m_queue.size());
        // The batch leaves the queue before the send, so tracking and trimming meanwhile cannot
        // touch it.
        std::vector<QueuedEvent> batch(std::make_move_iterator(m_queue.begin()),
                                       std::make_move_iterator(m_queue.begin() + qsizetype(count)));
        m_queue.erase(m_queue.begin(), m_queue.begin() + qsizetype(count));
        QList<Json> wire;
        for (const QueuedEvent& event : batch) {
            Json entry = Json::object();
            entry["event_type"] = toStdString(event.eventType);
            // The data travels as a string of serialized JSON, not as a nested object.
            entry["event_data"] = event.data.dump();
            wire.append(std::move(entry));
        }
        auto sending = backend->trackEvents(std::move(wire));
        const Caught<Result<bool>> sent = co_await caught(std::move(sending));
        // The call may throw or return a failed Result, and both count as failure; the bool inside
        // is not examined.
        const std::exception_ptr failure =
            sent.isFailure() ? sent.exceptionOrNull() : sent.dataOrThrow().exceptionOrNull();
        if (!life)
            co_return false;
        if (failure) {
            m_queue.insert(m_queue.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
            trimToCap();
            appLogger().debug(u"Analytics flush failed: "_s + errorText(failure));
            co_return false;
        }
        appLogger().debug(u"Analytics: flushed "_s + QString::number(batch.size()) + u" events"_s);
    }
}

void AnalyticsService::handleConsentChanged()
{
    dropDisallowed();
    if (m_queue.empty())
        m_flushTimer.reset();
}

void AnalyticsService::start()
{
    m_disposed = false;
    m_flushTimer.reset();
    QVariantMap properties;
    try {
        if (m_env.launchProperties)
            properties = m_env.launchProperties();
    } catch (...) {
        properties.clear();
    }
    track(u"app_open"_s, properties);
}

QCoro::Task<> AnalyticsService::dispose()
{
    const Lifetime life(this);
    track(u"app_close"_s);
    // Set before the last flush, so that scheduleFlush() sets no new timer if that flush fails.
    m_disposed = true;
    m_flushTimer.reset();
    auto last = flush();
    co_await std::move(last);
    if (life)
        m_consent->removeListener(std::exchange(m_consentListener, 0));
}

} // namespace korvel
