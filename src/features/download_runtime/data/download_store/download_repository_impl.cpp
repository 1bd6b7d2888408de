/*
 * Provides the steps the repository's operations share: filling in absent collaborators, running
 * an action under a work lease, turning thrown errors into failed Results, reading rows as
 * entities and telling passing SQLite failures from lasting ones. It also asks whether the
 * internet answers within a limit, by letting a probe and a timer race over one shared state. A
 * probe that throws, runs late or is gone counts as reachable.
 */
#include "features/download_runtime/data/download_store/download_repository_impl.h"

#include "core/database/database_errors.h"
#include "core/logging/app_logger.h"
#include "core/providers/async_value.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/copied.h"
#include "core/utils/async/detach.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/domain/runtime/download_network_probe.h"
#include "features/download_model/domain/services/download_referer_holder.h"

#include <QCoroSignal>
#include <sqlite3.h>

namespace korvel {

// Races the reachability answer against the limit; the first to arrive decides.
struct DownloadRepositoryImpl::ReachabilityRace {
    std::optional<bool> reachable;
    FlightSignal settled;

    void settle(bool value) {
        if (reachable)
            return;
        // Stored before the signal goes out, because the waiter woken by it reads this value.
        reachable = value;
        Q_EMIT settled.done();
    }
};

namespace {

bool isTransientCode(int extendedCode) {
    // The low byte of an extended SQLite code is its primary code: SQLITE_LOCKED_SHAREDCACHE is
    // 262, and 262 & 0xff is 6, SQLITE_LOCKED.
    const int primary = extendedCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_CANTOPEN ||
           extendedCode == SQLITE_BUSY_SNAPSHOT;
}

// Texts of the same failures as they appear when an error reaches us only as text.
bool hasTransientText(const QString& text) {
    // Markers must be lower case, since they are sought in lowered text. The closing bracket keeps
    // code 5 from matching a longer code such as 517.
    static const QStringList markers = {
        QStringLiteral("sqliteexception(14)"),  QStringLiteral("sqliteexception(5)"),
        QStringLiteral("sqliteexception(517)"), QStringLiteral("unable to open database file"),
        QStringLiteral("database is locked"),   QStringLiteral("database table is locked")};
    const QString lower = text.toLower();
    return std::any_of(markers.begin(), markers.end(),
                       [&](const QString& marker) { return lower.contains(marker); });
}

// Both parameters are taken by value so that the coroutine owns them: it may still be waiting for
// the probe after the limit has decided the race and the asker has moved on.
QCoro::Task<> askReachability(std::shared_ptr<DownloadRepositoryImpl::ReachabilityRace> race,
                              std::function<QCoro::Task<bool>()> ask) {
    bool reachable = true;
    try {
        // An empty function throws std::bad_function_call here, inside the try, so an absent
        // reachability check also leaves the answer at true.
        reachable = co_await ask();
    } catch (...) {
        // A probe that breaks says nothing about the network: the failure is stored, not parked.
    }
    race->settle(reachable);
}

} // namespace

bool isTransientSqliteOpenOrLockError(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        // Rethrowing is how the stored error's type is recovered. For a SqliteException the code
        // alone decides; the text is searched only for other types.
        std::rethrow_exception(error);
    } catch (const SqliteException& e) {
        return isTransientCode(e.extendedCode());
    } catch (...) {
        return hasTransientText(errorText(error));
    }
}

DownloadRepositoryImpl::DownloadRepositoryImpl(DownloadRepositoryDeps deps)
    : m_deps(std::move(deps)) {
    // From here on these four are set, and armProbeLimit and runWithWorkAdmission use timers and
    // tr unchecked. The gate and the log may remain empty and are tested at each use.
    if (!m_deps.refererHolder)
        m_deps.refererHolder = std::make_shared<DownloadRefererHolder>();
    if (!m_deps.vaultAdmission)
        m_deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
    if (!m_deps.timers)
        m_deps.timers = std::make_shared<QtTimerSource>();
    if (!m_deps.tr)
        m_deps.tr = [](const QString& key) { return key; };
}

DownloadRepositoryImpl::~DownloadRepositoryImpl() = default;

void DownloadRepositoryImpl::warn(const QString& line) {
    if (m_deps.log)
        m_deps.log(LogLevel::warning, line);
    else
        appLogger().warning(line);
}

QCoro::Task<Result<Unit>>
DownloadRepositoryImpl::runWithWorkAdmission(std::function<QCoro::Task<Result<Unit>>()> action,
                                             std::optional<qint64> resumingDownloadId) {
    // Keeps the repository alive while the coroutine is suspended. It requires that a shared_ptr
    // already owns the object; otherwise shared_from_this throws.
    auto self = shared_from_this();
    if (!m_deps.workAdmissionGate)
        co_return co_await action();
    AdmissionLease lease = m_deps.workAdmissionGate->tryAcquireWork(resumingDownloadId);
    if (!lease)
        co_return Result<Unit>::failure(AppExceptionX::heldForUpdate(m_deps.tr));
    // The lease is released when this frame ends, whether the action answered or threw.
    co_return co_await action();
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::unitResult(std::function<QCoro::Task<>()> action) {
    auto self = shared_from_this();
    auto running = runCatching(std::move(action));
    const Caught<void> ran = co_await std::move(running);
    if (ran.isFailure())
        co_return Result<Unit>::failure(ran.exceptionOrNull());
    co_return Result<Unit>::success(Unit{});
}

QCoro::Task<std::optional<DownloadEntity>> DownloadRepositoryImpl::readRow(qint64 id) {
    const auto row = co_await m_deps.localDataSource->getDownloadById(id);
    co_return row ? std::optional(DownloadMapper::toDomain(*row)) : std::nullopt;
}

// For callers that cannot go on without the row: where readRow answers nullopt, this throws a
// download AppException.
QCoro::Task<DownloadEntity> DownloadRepositoryImpl::requireRow(qint64 id) {
    auto row = co_await readRow(id);
    if (!row)
        throw AppException::download(QStringLiteral("Download not found"));
    co_return std::move(*row);
}

QCoro::Task<bool> DownloadRepositoryImpl::internetReachableWithin(int limitMs) {
    auto race = std::make_shared<ReachabilityRace>();
    // Armed before the probe starts, so the limit covers the whole probe. With 8000 ms, a "no"
    // after 3 seconds is returned as false; a "no" after 9 seconds comes too late, as the timer
    // has already settled on true.
    const auto timer = armProbeLimit(race, limitMs);
    detach(askReachability(race, m_deps.isInternetReachable), &race->settled);
    // The probe can answer before detach returns. Its signal has then already been emitted, and
    // waiting for it would never end.
    if (!race->reachable)
        co_await qCoro(&race->settled, &FlightSignal::done);
    co_return copied(*race->reachable);
}

std::unique_ptr<TimerSource::Handle>
DownloadRepositoryImpl::armProbeLimit(std::shared_ptr<ReachabilityRace> race, int limitMs) {
    // The weak pointer means the timer does not prolong the race's life, and firing after the race
    // is gone does nothing.
    return m_deps.timers->singleShot(std::chrono::milliseconds(limitMs), [weak = std::weak_ptr(race)] {
        // No answer in time: the internet counts as reachable, so the failure is stored.
        if (const auto pending = weak.lock())
            pending->settle(true);
    });
}

namespace {
// A probe already gone counts the internet as reachable: the failure is stored.
QCoro::Task<bool> askNetworkProbe(std::weak_ptr<DownloadNetworkProbe> probe) {
    // Holding the locked pointer in this frame keeps the probe alive until its answer arrives.
    const auto network = probe.lock();
    if (!network)
        co_return true;
    co_return co_await network->isInternetReachable();
}
} // namespace

std::shared_ptr<DownloadInternetReachability> internetReachabilityOver(std::weak_ptr<DownloadNetworkProbe> probe) {
    auto reachability = std::make_shared<DownloadInternetReachability>();
    // The lambda is no coroutine itself; it passes the weak pointer by value, so the running
    // question does not depend on the lambda's captures.
    reachability->isInternetReachable = [probe = std::move(probe)] { return askNetworkProbe(probe); };
    return reachability;
}

} // namespace korvel
