/*
 * Brings rows that wait for the network back into the queue by two routes that end in the host's
 * retryWaiting. A changed connectivity list starts a short timer that retries the waiting rows,
 * while sync starts a repeating recheck as long as some row waits. The recheck probes the network
 * itself: if the internet is reachable it retries the waiting rows, otherwise it may wake one
 * long-waiting row. Both routes obey the Wi-Fi-only setting and check m_running, so after stop()
 * they start no further retries.
 */
#include "features/downloads/presentation/network_waits.h"

#include "features/downloads/presentation/required_log.h"
#include "features/downloads/domain/state/download_status_counts.h"
#include "core/network/platform_network_monitor.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"

#include <algorithm>

namespace korvel {

using namespace std::chrono_literals;

namespace {

constexpr auto networkRegainedDelay = 3s;
constexpr auto firstWaitingRecheck = 5s;
constexpr auto waitingRecheckInterval = 60s;
constexpr auto stubbornWaitBeforeWake = 600s;
constexpr int maxStubbornWakes = 3;

} // namespace

bool NetworkWaits::isWaiting(const DownloadEntity& row) {
    return row.status == DownloadStatus::waitingForNetwork;
}

NetworkWaits::NetworkWaits(Deps deps, Host& host, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_host(host) {
    // The required parts are checked before the first connect, so a missing one throws before a
    // signal can reach this object.
    ConnectivityService& connectivity = *requiredPort(m_deps.connectivity, "NetworkWaits", "connectivity");
    requiredPort(m_deps.network, "NetworkWaits", "network probe");
    requiredPort(m_deps.settings, "NetworkWaits", "settings");
    requireLog(m_deps.log, "NetworkWaits");
    connect(&connectivity, &ConnectivityService::connectivityChanged, this, &NetworkWaits::onConnectivityChanged);
    connect(&connectivity, &ConnectivityService::connectivityError, this, [this](const QString& error) {
        logLine(LogLevel::warning, QStringLiteral("Connectivity monitor failed; auto-retry is degraded: ") + error);
    });
}

void NetworkWaits::stop() {
    // Ended before the timers go: a recheck suspended in a co_await is not held by a timer and
    // learns of the stop only through its Lifetime.
    m_running.end();
    disconnect(m_deps.connectivity.get(), nullptr, this, nullptr);
    m_regainedTimer.reset();
    m_recheckTimer.reset();
    m_recheckKickTimer.reset();
}

void NetworkWaits::logLine(LogLevel level, const QString& line) const {
    m_deps.log(level, line);
}

void NetworkWaits::onConnectivityChanged(const QList<ConnectionKind>& connections) {
    // The last list is empty as an optional until the first event, so that one passes even if it
    // lists no connection. Later repeats of the same list stop here and do not restart the delay.
    if (m_running.ended() || m_lastConnectivity == connections)
        return;
    m_lastConnectivity = connections;
    const bool online = std::any_of(connections.cbegin(), connections.cend(),
                                    [](ConnectionKind kind) { return kind != ConnectionKind::none; });
    if (!online)
        return;
    if (m_deps.settings->settings().wifiOnlyMode && !PlatformNetworkMonitor::allowsWifiOnly(connections))
        return;
    // The retry waits 3 s after the link appears. A further change to another online list replaces
    // the timer, so the delay counts from the latest such change.
    m_regainedTimer = m_deps.timers->singleShot(networkRegainedDelay, [this] {
        if (!m_running.ended())
            detach(m_host.retryWaiting(std::nullopt), this);
    });
}

void NetworkWaits::sync(const DownloadRecords& rows, const DownloadStatusCounts& counts) {
    const bool anyWaiting = counts.any(DownloadStatus::waitingForNetwork);
    // Indexed only when some row has woken before: this runs on every
    // structural change of the whole table.
    if (!m_wakes.isEmpty()) {
        QHash<qint64, DownloadStatus> statusById;
        for (const DownloadEntity& row : rows)
            statusById.insert(row.id, row.status);
        // Wakes are dropped for rows that are gone, completed or cancelled. Any other status keeps
        // them: a woken row leaves the waiting status for a while, and forgetting it then would
        // restart its count of three each time.
        m_wakes.removeIf([&statusById](const auto& entry) {
            const auto status = statusById.constFind(entry.key());
            return status == statusById.cend() || *status == DownloadStatus::completed ||
                   *status == DownloadStatus::cancelled;
        });
    }
    if (anyWaiting && !m_running.ended()) {
        // Timers already running are left alone, since sync runs on each change of the table and
        // restarting them would keep pushing the next recheck back. The single shot gives a first
        // check after 5 s instead of a full 60 s period.
        if (!m_recheckTimer) {
            const auto recheckNow = [this] {
                if (!m_running.ended())
                    detach(recheck(), this);
            };
            m_recheckKickTimer = m_deps.timers->singleShot(firstWaitingRecheck, recheckNow);
            m_recheckTimer = m_deps.timers->periodic(waitingRecheckInterval, recheckNow);
        }
        return;
    }
    m_recheckKickTimer.reset();
    m_recheckTimer.reset();
}

// The object may be stopped or destroyed while this is suspended, so life is tested after each
// awaited answer and before members are touched again.
QCoro::Task<> NetworkWaits::recheck() {
    const Lifetime life(m_running);
    if (!life)
        co_return;
    co_await m_host.waitForStartupRecovery();
    if (!life)
        co_return;
    // The waiting rows are copied because the host's list may change during the awaits below.
    QList<DownloadEntity> waiting;
    for (const DownloadEntity& row : m_host.downloads()) {
        if (isWaiting(row))
            waiting.append(row);
    }
    if (waiting.isEmpty())
        co_return;
    // A local share keeps the probe alive through its own calls even if this object goes away
    // meanwhile.
    const std::shared_ptr<DownloadNetworkProbe> network = m_deps.network;
    if (m_deps.settings->settings().wifiOnlyMode) {
        const bool wifi = co_await network->isWifi();
        if (!life || !wifi)
            co_return;
    }
    const bool reachable = co_await network->isInternetReachable();
    if (!life)
        co_return;
    if (reachable) {
        // No ids are passed, so the host picks the rows waiting at that moment rather than those
        // copied before the probes.
        co_await m_host.retryWaiting(std::nullopt);
        co_return;
    }

    // Connectivity events are not always reliable: a row that has waited long
    // while a link is up is tried again now and then, one row per recheck.
    const Instant now = m_deps.clock->now();
    QList<DownloadEntity> candidates;
    // A row never woken counts its wait from updatedAt, a woken one from its last wake. A row
    // updated at 10:00 qualifies from 10:10; if woken at 10:12, it qualifies again from 10:22.
    // After three wakes it is passed over here and returns only through a connectivity event or a
    // successful probe.
    for (const DownloadEntity& row : waiting) {
        const auto wake = m_wakes.constFind(row.id);
        const int wakes = wake == m_wakes.cend() ? 0 : wake->wakes;
        const Instant reference = wake == m_wakes.cend() ? row.updatedAt : wake->at;
        if (wakes < maxStubbornWakes && reference <= now - stubbornWaitBeforeWake)
            candidates.append(row);
    }
    if (candidates.isEmpty())
        co_return;
    // The row with the oldest update goes first; equal times keep the table's order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const DownloadEntity& a, const DownloadEntity& b) { return a.updatedAt < b.updatedAt; });
    const bool link = co_await network->hasLink();
    if (!life || !link)
        co_return;
    const qint64 id = candidates.first().id;
    // A first wake inserts an entry with zero wakes, which the next line makes one. It is recorded
    // before the retry is awaited, so a recheck that starts meanwhile already counts it. The
    // reference must not be used after that await, because sync may remove entries.
    Wake& wake = m_wakes[id];
    wake = {now, wake.wakes + 1};
    logLine(LogLevel::info, QStringLiteral("📶 Download ") + QString::number(id) + QStringLiteral(" waited ") +
                                QString::number(stubbornWaitBeforeWake.count() / 60) +
                                QStringLiteral(" min with a link the probe cannot reach through; trying it again (") +
                                QString::number(wake.wakes) + QStringLiteral("/") +
                                QString::number(maxStubbornWakes) + QStringLiteral(")"));
    QSet<qint64> only;
    only.insert(id);
    co_await m_host.retryWaiting(std::move(only));
}

} // namespace korvel
