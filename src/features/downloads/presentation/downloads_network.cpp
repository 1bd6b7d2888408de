// Network waits, start-up recovery and completed-file validation of the
// downloads notifier: rows parked for lack of network come back when it
// returns, the previous run's work is recovered before the queue trusts the
// table, and completed rows whose file vanished are flagged.
#include "features/downloads/presentation/downloads_notifier.h"

#include "core/network/platform_network_monitor.h"
#include "core/utils/async/detach.h"
#include "features/download_runtime/domain/runtime/post_processing_watchdog.h"
#include "features/downloads/domain/state/completed_file_scan.h"
#include "features/downloads/presentation/download_telemetry.h"

#include <QFileInfo>
#include <QPointer>
#include <qcorosignal.h>

namespace korvel {

using namespace std::chrono_literals;

namespace {

// Rows waiting for the network come back by two routes: a connectivity change, acted on after a
// short delay, and timers that probe the network for as long as some row waits. Both end in
// retryWaitingForNetworkDownloads, which queues the rows and asks for their start.
// validateOnStartup recovers the previous run's work and then releases rechecks held back until
// startupRecoveryFinished. File scans look for completed files on disk, and applyFileCheck merges
// their findings into fileMissingIds.
constexpr auto networkRegainedDelay = 3s;
constexpr auto firstWaitingRecheck = 5s;
constexpr auto waitingRecheckInterval = 60s;
// Measured from the row's last update for the first wake and from the previous wake after that, so
// three wakes take at least 10, 20 and 30 minutes of waiting.
constexpr auto stubbornWaitBeforeWake = 600s;
constexpr int maxStubbornWakes = 3;

bool isWaiting(const DownloadEntity& row) {
    return row.status == DownloadStatus::waitingForNetwork;
}

} // namespace

// A repeated identical list is ignored. The list is stored before the online test, so losing a
// link and regaining the same one counts as two changes and triggers a retry. An empty list counts
// as offline.
void DownloadsNotifier::onConnectivityChanged(const QList<ConnectionKind>& connections) {
    if (m_disposed || m_lastConnectivity == connections)
        return;
    m_lastConnectivity = connections;
    const bool online = std::any_of(connections.cbegin(), connections.cend(),
                                    [](ConnectionKind kind) { return kind != ConnectionKind::none; });
    if (!online)
        return;
    if (m_deps.settings().wifiOnlyMode && !PlatformNetworkMonitor::allowsWifiOnly(connections))
        return;
    // A new change replaces the pending timer, so several changes in a row lead to one retry after
    // the last of them.
    m_networkRegainedTimer = m_deps.timers->singleShot(networkRegainedDelay, [this] {
        if (!m_disposed)
            detach(retryWaitingForNetworkDownloads(std::nullopt), this);
    });
}

// Without onlyIds all waiting rows are taken, otherwise only those in the set. The queue is
// processed at the end even if no row was waiting.
QCoro::Task<> DownloadsNotifier::retryWaitingForNetworkDownloads(std::optional<QSet<qint64>> onlyIds) {
    if (m_disposed)
        co_return;
    QPointer<DownloadsNotifier> self(this);
    QList<qint64> ids;
    for (const DownloadEntity& row : state().downloads) {
        // Rows with a pending or running replay are skipped, since they are already being brought
        // back another way.
        const bool parked = std::any_of(m_waitingReplays.cbegin(), m_waitingReplays.cend(),
                                        [&row](const auto& entry) { return entry.first == row.id; });
        // A live recording that can be saved waits for the user instead.
        if (isWaiting(row) && (!onlyIds || onlyIds->contains(row.id)) && !row.canStopAndSaveLiveRecording() &&
            !parked && !m_replaying.contains(row.id))
            ids.append(row.id);
    }
    if (!ids.isEmpty()) {
        logLine(LogLevel::info, QStringLiteral("📶 Network restored — retrying ") + QString::number(ids.size()) +
                                    QStringLiteral(" download(s)"));
        for (const qint64 id : ids) {
            // The queued status is stored before the start is requested, so the row no longer
            // reads as waiting by then.
            const Result<std::monostate> queued =
                co_await m_deps.store->updateDownloadStatus(id, DownloadStatus::queued);
            if (!self)
                co_return;
            // A failed write ends the whole pass: the ids after it stay waiting until a later
            // retry.
            if (queued.isFailure())
                std::rethrow_exception(queued.exceptionOrNull());
            // Started even with auto-start off: the user already asked for it.
            startWhenSlotFree(id);
        }
    }
    if (!m_disposed)
        co_await processQueue();
}

// Makes the recheck timers match the table and can be called as often as needed: running timers
// are left alone, so frequent changes don't keep postponing the next recheck.
void DownloadsNotifier::syncWaitingRecheck() {
    const QList<DownloadEntity>& rows = state().downloads;
    const bool anyWaiting = std::any_of(rows.cbegin(), rows.cend(), isWaiting);
    // Indexed only when some row has woken before: this runs on every
    // structural change of the whole table.
    if (!m_networkWaitWakes.isEmpty()) {
        QHash<qint64, DownloadStatus> statusById;
        for (const DownloadEntity& row : rows)
            statusById.insert(row.id, row.status);
        // The wake count is forgotten once a row has left the list, completed or been cancelled.
        // It survives other statuses, so a row that is queued and falls back to waiting does not
        // get three fresh wakes.
        m_networkWaitWakes.removeIf([&statusById](const auto& entry) {
            const auto status = statusById.constFind(entry.key());
            return status == statusById.cend() || *status == DownloadStatus::completed ||
                   *status == DownloadStatus::cancelled;
        });
    }
    if (anyWaiting && !m_disposed) {
        // The periodic timer stands for both: they are created and reset together. The first
        // recheck comes after 5 s, the next ones at 60 s, 120 s and so on.
        if (!m_waitingRecheckTimer) {
            const auto recheck = [this] {
                if (!m_disposed)
                    detach(recheckWaitingForNetwork(), this);
            };
            m_waitingRecheckKickTimer = m_deps.timers->singleShot(firstWaitingRecheck, recheck);
            m_waitingRecheckTimer = m_deps.timers->periodic(waitingRecheckInterval, recheck);
        }
        return;
    }
    m_waitingRecheckKickTimer.reset();
    m_waitingRecheckTimer.reset();
}

QCoro::Task<> DownloadsNotifier::recheckWaitingForNetwork() {
    if (m_disposed)
        co_return;
    QPointer<DownloadsNotifier> self(this);
    // Until recovery is done the table may still show the previous run's state. The waiting rows
    // are therefore collected only after this await.
    if (!m_startupRecovered) {
        co_await qCoro(this, &DownloadsNotifier::startupRecoveryFinished);
        if (!self || m_disposed)
            co_return;
    }
    QList<DownloadEntity> waiting;
    for (const DownloadEntity& row : state().downloads) {
        if (isWaiting(row))
            waiting.append(row);
    }
    if (waiting.isEmpty() || !m_deps.network)
        co_return;
    const std::shared_ptr<DownloadNetworkProbe> network = m_deps.network;
    // Without Wi-Fi in Wi-Fi-only mode the recheck ends here, so no wake is used up on a link the
    // user has ruled out.
    if (m_deps.settings().wifiOnlyMode) {
        const bool wifi = co_await network->isWifi();
        if (!self || !wifi)
            co_return;
    }
    const bool reachable = co_await network->isInternetReachable();
    if (!self || m_disposed)
        co_return;
    if (reachable) {
        co_await retryWaitingForNetworkDownloads(std::nullopt);
        co_return;
    }

    // Connectivity events are not always reliable: a row that has waited long
    // while a link is up is tried again now and then, one row per recheck.
    const Instant now = m_deps.clock->now();
    QList<DownloadEntity> candidates;
    for (const DownloadEntity& row : waiting) {
        const auto wake = m_networkWaitWakes.constFind(row.id);
        // A row never woken has count 0 and is measured from its last update. One updated at 12:00
        // qualifies from 12:10; if it is woken then, the next wake is possible from 12:20.
        const int wakes = wake == m_networkWaitWakes.cend() ? 0 : wake->wakes;
        const Instant reference = wake == m_networkWaitWakes.cend() ? row.updatedAt : wake->at;
        if (wakes < maxStubbornWakes && reference <= now - stubbornWaitBeforeWake)
            candidates.append(row);
    }
    if (candidates.isEmpty())
        co_return;
    // The row unchanged for longest goes first; equal times keep their list order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const DownloadEntity& a, const DownloadEntity& b) { return a.updatedAt < b.updatedAt; });
    const bool link = co_await network->hasLink();
    if (!self || m_disposed || !link)
        co_return;
    const qint64 id = candidates.first().id;
    // The count goes up before the retry, so an attempt that fails still uses one of the three.
    // The reference is not used past the next await, during which the hash may change.
    NetworkWake& wake = m_networkWaitWakes[id];
    wake = {now, wake.wakes + 1};
    logLine(LogLevel::info, QStringLiteral("📶 Download ") + QString::number(id) + QStringLiteral(" waited ") +
                                QString::number(stubbornWaitBeforeWake.count() / 60) +
                                QStringLiteral(" min with a link the probe cannot reach through; trying it again (") +
                                QString::number(wake.wakes) + QStringLiteral("/") +
                                QString::number(maxStubbornWakes) + QStringLiteral(")"));
    QSet<qint64> only;
    only.insert(id);
    co_await retryWaitingForNetworkDownloads(std::move(only));
}

// The flag is set before the signal, so code resumed by it already sees recovery as done. Later
// calls do nothing, so the signal is emitted once.
void DownloadsNotifier::markStartupRecovered() {
    if (m_startupRecovered)
        return;
    m_startupRecovered = true;
    Q_EMIT startupRecoveryFinished();
}

// The early returns with the notifier still alive mark recovery as finished, since a recheck
// waiting for the signal would otherwise stay suspended.
QCoro::Task<> DownloadsNotifier::validateOnStartup(QList<DownloadEntity> rows) {
    QPointer<DownloadsNotifier> self(this);
    if (m_disposed) {
        markStartupRecovered();
        co_return;
    }
    if (m_deps.componentCheck) {
        co_await m_deps.componentCheck();
        if (!self)
            co_return;
        if (m_disposed) {
            markStartupRecovered();
            co_return;
        }
    }
    if (m_deps.track) {
        // Built from the rows passed in, which show what the previous run left behind, and not
        // from the table after recovery has changed it.
        for (const QVariantMap& body : buildStartupInterruptions(rows))
            m_deps.track(QStringLiteral("download_interrupted"), body);
    }
    if (m_deps.loadEngineSwitches) {
        co_await m_deps.loadEngineSwitches();
        if (!self)
            co_return;
        if (m_disposed) {
            markStartupRecovered();
            co_return;
        }
    }
    std::optional<Result<qint64>> recovered;
    if (m_deps.recoverDownloadsOnStartup) {
        recovered = co_await m_deps.recoverDownloadsOnStartup();
        if (!self)
            co_return;
    }
    // Marked even when recovery failed: the failure is logged, but the waiting rechecks must go
    // on.
    markStartupRecovered();
    if (recovered && recovered->isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Failed to recover downloads on startup: ") +
                                     LogError(recovered->exceptionOrNull()).text());
    } else if (recovered && *recovered->dataOrNull() > 0 && !m_disposed) {
        logLine(LogLevel::warning, QStringLiteral("♻️ Recovered ") + QString::number(*recovered->dataOrNull()) +
                                       QStringLiteral(" interrupted downloads on startup"));
        kickQueue(500ms);
    }
    if (m_disposed)
        co_return;
    // After the first frame (the next turn of the loop), so the first scan
    // does not compete with drawing the window.
    m_startupScanTimer = m_deps.timers->singleShot(Microseconds::zero(), [this, rows] {
        if (!m_disposed)
            detach(validateFileExistence(rows, Microseconds::zero()), this);
    });
    if (m_deps.effects)
        m_deps.effects->thumbnailsWanted(rows);
}

// The debounce is created on first use. It reads the list when it fires and not when it is
// triggered, so one scan covers all the changes that came in meanwhile.
void DownloadsNotifier::triggerFileValidation() {
    if (!m_fileValidationDebounce) {
        m_fileValidationDebounce =
            std::make_unique<BoundedDebounce>(*m_deps.timers, fileScanQuietPeriod, fileScanMaxWait, [this] {
                if (!m_disposed)
                    detach(validateFileExistence(state().downloads, fileScanQuietPeriod), this);
            });
    }
    m_fileValidationDebounce->trigger();
}

QCoro::Task<> DownloadsNotifier::validateFileExistence(QList<DownloadEntity> rows, Microseconds settledFor) {
    if (m_disposed)
        co_return;
    QPointer<DownloadsNotifier> self(this);
    // A scan started during the await below raises the number, and this one then drops its older
    // result.
    const quint64 generation = ++m_fileValidationGeneration;
    const QList<DownloadEntity> ready = completedRowsReadyForFileScan(rows, m_deps.clock->now(), settledFor);
    // If ten rows are completed and only eight have been settled long enough, eight are scanned
    // now and the comparison below asks for another scan for the other two.
    const auto completed = std::count_if(rows.cbegin(), rows.cend(), [](const DownloadEntity& row) {
        return row.status == DownloadStatus::completed;
    });
    // Rows too fresh for this scan are looked at by a later one.
    if (ready.size() < completed)
        triggerFileValidation();
    const QSet<qint64> missing = co_await findMissingCompletedDownloadFiles(ready);
    if (!self || m_disposed || generation != m_fileValidationGeneration)
        co_return;
    applyFileCheck(ready, missing);
}

// Replaces the flags of the rows just checked and keeps those of other completed rows. With flags
// 1, 2 and 9, rows 1, 2 and 3 checked and unchanged, 2 and 3 missing and 9 no longer completed,
// the result is 2 and 3.
void DownloadsNotifier::applyFileCheck(const QList<DownloadEntity>& checked, const QSet<qint64>& missing) {
    // The pointers refer to rows inside the current state, so they may be used only up to the
    // publish at the end.
    QHash<qint64, const DownloadEntity*> current;
    for (const DownloadEntity& row : state().downloads) {
        if (row.status == DownloadStatus::completed)
            current.insert(row.id, &row);
    }
    // Only rows that did not change while the scan ran take its verdict.
    QSet<qint64> unchanged;
    for (const DownloadEntity& row : checked) {
        const DownloadEntity* now = current.value(row.id);
        if (now && *now == row)
            unchanged.insert(row.id);
    }
    QSet<qint64> result = state().fileMissingIds;
    result.subtract(unchanged);
    for (const qint64 id : missing) {
        if (unchanged.contains(id))
            result.insert(id);
    }
    result.removeIf([&current](qint64 id) { return !current.contains(id); });
    if (result == state().fileMissingIds)
        return;
    if (!missing.isEmpty()) {
        logLine(LogLevel::debug, QStringLiteral("Found ") + QString::number(missing.size()) +
                                     QStringLiteral(" completed downloads with missing files"));
    }
    publishKeepingError({.fileMissingIds = result});
}

// Takes no generation number, so it neither cancels a running scan nor is cancelled by one; the
// row comparison in applyFileCheck keeps outdated findings out.
QCoro::Task<> DownloadsNotifier::checkCompletedRows(QList<DownloadEntity> rows) {
    QPointer<DownloadsNotifier> self(this);
    QSet<qint64> missing = co_await findMissingCompletedDownloadFiles(rows);
    if (!self || m_disposed)
        co_return;
    // A rewrite can clear a flag, never raise a new one.
    missing.intersect(state().fileMissingIds);
    applyFileCheck(rows, missing);
}

// Checks one file at once, without a scan. A flag is cleared whenever the file exists, but raised
// only for a listed, completed row; if nothing changes, nothing is published.
void DownloadsNotifier::revalidateFile(qint64 id, const QString& savePath, const QString& filename) {
    if (m_disposed)
        return;
    const bool exists = QFileInfo::exists(downloadFilePath(savePath, filename));
    const bool flagged = state().fileMissingIds.contains(id);
    QSet<qint64> result = state().fileMissingIds;
    if (exists && flagged) {
        result.remove(id);
    } else if (!exists && !flagged &&
               std::any_of(state().downloads.cbegin(), state().downloads.cend(), [id](const DownloadEntity& row) {
                   return row.id == id && row.status == DownloadStatus::completed;
               })) {
        result.insert(id);
    } else {
        return;
    }
    publishKeepingError({.fileMissingIds = result});
}

// The zero settling time includes rows that have only just completed.
void DownloadsNotifier::revalidateCompletedFiles() {
    if (!m_disposed)
        detach(validateFileExistence(state().downloads, Microseconds::zero()), this);
}

} // namespace korvel
