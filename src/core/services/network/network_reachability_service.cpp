/*
 * Finds out whether the internet can be reached by asking several endpoints at once and taking the
 * first success. isInternetReachable() reuses a recent result or starts probe(), which runs
 * answers() for each endpoint and gathers the replies in a ProbeRace. hasLink() is separate and
 * asks only the platform's monitor. Awaits can outlast the service or a reply, so the code checks
 * for both before using them again.
 */
#include "core/services/network/network_reachability_service.h"

#include "core/network/platform_network_monitor.h"
#include "core/services/work_admission/active_work_activity.h"
#include "core/utils/async/copied.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>
#include <qcorosignal.h>

namespace korvel {

namespace {

// The limit applies to each endpoint, but they run side by side, so a probe with no answers takes
// about 4 seconds in all.
constexpr auto kProbeTimeout = std::chrono::seconds(4);
constexpr auto kResultReuse = std::chrono::seconds(3);
constexpr auto kLinkCheckTimeout = std::chrono::seconds(2);

// Without query items the address is left exactly as given.
QUrl endpointUrl(const QString& base, std::initializer_list<std::pair<const char*, const char*>> query = {})
{
    QUrl url(base);
    QUrlQuery items;
    for (const auto& [key, value] : query)
        items.addQueryItem(QString::fromLatin1(key), QString::fromLatin1(value));
    if (!items.isEmpty())
        url.setQuery(items);
    return url;
}

// Completes once with the first true answer, or false when every endpoint said no.
class ProbeRace final : public QObject {
    Q_OBJECT
public:
    explicit ProbeRace(int outstanding)
        : m_outstanding(outstanding)
    {
    }
    // With five endpoints, "no, no, yes" finishes with true at the third answer, while five times
    // no brings the count to 0 and finishes with false. Later answers are ignored.
    void answer(bool reachable)
    {
        if (m_done)
            return;
        --m_outstanding;
        if (reachable || m_outstanding == 0) {
            m_done = true;
            // The result is set before the signal, since the waiting coroutine may resume inside
            // the emit and read it.
            m_result = reachable;
            Q_EMIT done();
        }
    }
    bool isDone() const { return m_done; }
    bool result() const { return m_result; }

Q_SIGNALS:
    void done();

private:
    int m_outstanding;
    bool m_done = false;
    bool m_result = false;
};

} // namespace

// Mixes DNS queries over HTTPS with plain HTTP addresses. The last is a bare IP address, so it can
// answer even when name lookup fails.
QList<ReachabilityEndpoint> ReachabilityEndpoint::defaults()
{
    return {
        {endpointUrl(QStringLiteral("https://dns.google/resolve"), {{"name", "dns.google"}, {"type", "A"}}), {}},
        {endpointUrl(QStringLiteral("https://cloudflare-dns.com/dns-query"), {{"name", "cloudflare.com"}, {"type", "A"}}),
         {{"accept", "application/dns-json"}}},
        {endpointUrl(QStringLiteral("http://www.msftconnecttest.com/connecttest.txt")), {}},
        {endpointUrl(QStringLiteral("http://captive.apple.com/hotspot-detect.html")), {}},
        {endpointUrl(QStringLiteral("http://1.1.1.1/")), {}},
    };
}

NetworkReachabilityService::NetworkReachabilityService(std::shared_ptr<PlatformNetworkMonitor> monitor,
                                                       QNetworkAccessManager& http, std::shared_ptr<TimerSource> timers,
                                                       std::shared_ptr<const MonotonicClock> elapsed,
                                                       QList<ReachabilityEndpoint> endpoints, QObject* parent)
    : QObject(parent)
    , m_monitor(std::move(monitor))
    , m_http(http)
    , m_timers(std::move(timers))
    , m_elapsed(std::move(elapsed))
    , m_endpoints(std::move(endpoints))
{
}

QCoro::Task<bool> NetworkReachabilityService::isInternetReachable()
{
    // Both true and false are reused. The age counts from the end of the probe: a result from
    // second 10 serves until just before second 13.
    if (m_lastResult && m_elapsed->elapsed() - m_lastResult->first < kResultReuse)
        co_return copied(m_lastResult->second);
    const Lifetime life(this);
    auto running = m_inFlight.run([this, life]() -> QCoro::Task<bool> {
        if (!life)
            co_return false;
        const bool reachable = co_await probe();
        // The service may be gone after the wait; the result is then still returned but not
        // stored.
        if (life)
            m_lastResult = std::pair(m_elapsed->elapsed(), reachable);
        co_return reachable;
    });
    co_return co_await std::move(running);
}

QCoro::Task<bool> NetworkReachabilityService::probe()
{
    // With nothing to ask, the internet is taken as reachable.
    if (m_endpoints.isEmpty())
        co_return true;
    auto race = std::make_shared<ProbeRace>(int(m_endpoints.size()));
    for (const ReachabilityEndpoint& endpoint : m_endpoints) {
        // The race and the task are passed as parameters because a coroutine keeps those in its
        // own frame. Captures would die with the temporary lambda at the end of this statement.
        auto asking = [](std::shared_ptr<ProbeRace> race, QCoro::Task<bool> answer) -> QCoro::Task<> {
            const bool reachable = co_await std::move(answer);
            race->answer(reachable);
        }(race, answers(endpoint));
        detach(std::move(asking), this);
    }
    // If the race has already been decided, its signal has passed and waiting for it would never
    // end.
    if (!race->isDone())
        co_await qCoro(race.get(), &ProbeRace::done);
    co_return race->result();
}

QCoro::Task<bool> NetworkReachabilityService::answers(ReachabilityEndpoint endpoint)
{
    QNetworkRequest request(endpoint.url);
    // A redirect is itself a response head and counts as an answer, so it is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (auto it = endpoint.headers.begin(); it != endpoint.headers.end(); ++it)
        request.setRawHeader(it.key(), it.value());
    QPointer<QNetworkReply> reply = m_http.get(request);
    // Any response head counts, whatever its status; errors and silence do not.
    bool answered = false;
    bool settled = false;
    FlightSignal wake;
    auto finish = [&](bool value) {
        // Headers, the end of the reply and the timeout all lead here; the first one decides, and
        // later ones, such as the finish caused by abort(), change nothing.
        if (std::exchange(settled, true))
            return;
        answered = value;
        Q_EMIT wake.done();
    };
    // With wake as the context object, these connections end together with the locals they refer
    // to.
    connect(reply, &QNetworkReply::metaDataChanged, &wake, [&] {
        // The status code exists only once an HTTP head has arrived, so a connection error does
        // not pass as an answer.
        if (reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            finish(true);
    });
    connect(reply, &QNetworkReply::finished, &wake, [&] {
        finish(reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    });
    auto timeout = m_timers->singleShot(kProbeTimeout, [&] { finish(false); });
    co_await qCoro(&wake, &FlightSignal::done);
    // The timer's callback refers to locals of this coroutine and must not fire after it ends.
    timeout->cancel();
    if (reply) {
        // The body is read to its end in the background; a reply cut short is fine.
        connect(reply, &QNetworkReply::readyRead, reply, [r = reply.data()] { r->readAll(); });
        // Connected before abort(), because aborting a running reply emits finished, and that
        // signal is what deletes it. An answered reply that has already finished will not emit
        // again and is deleted directly.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        if (!answered)
            reply->abort();
        else if (reply->isFinished())
            reply->deleteLater();
    }
    co_return answered;
}

QCoro::Task<bool> NetworkReachabilityService::hasLink()
{
    // The local copy keeps the monitor alive during the wait, even if the service goes away.
    auto monitor = m_monitor;
    try {
        auto asking = monitor->isOnline(true);
        auto limited = withTimeLimit(std::move(asking), kLinkCheckTimeout, m_timers);
        const bool online = co_await std::move(limited);
        co_return online;
    } catch (...) {
        // An error in the check counts as having a link, so only a clear "offline" gives false.
        co_return true;
    }
}

} // namespace korvel

#include "network_reachability_service.moc"
