/*
 * Answers which Library Root is confirmed and runs its confirmation and change as asynchronous
 * jobs. The rules and stored values are handled by LibraryRootMove inside database jobs, and this
 * code orders those jobs around the file copy. changeRoot first takes the gate's lease, then a
 * turn in the queue, and holds both until the change has ended. Failed reads come back as "not
 * confirmed" or no root, while confirm and changeRoot hand the failure to the caller in a Result.
 */
#include "features/library/data/library_root_service.h"

#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/files/worker.h"
#include "features/library/data/library_database_job.h"
#include "features/library/data/library_root_copy.h"
#include "features/library/data/library_root_move.h"
#include "features/library/data/library_work_queue.h"
#include "features/library/domain/library_path_policy.h"
#include "features/settings/data/app_settings_queries.h"

namespace korvel {

// Databases already in use hold their values under these two names. With a changed name, a
// confirmed root would read as unset and a pending move would go unnoticed.
const QString LibraryRootService::confirmedRootKey = QStringLiteral("dunvale_library_confirmed_root_v1");
const QString LibraryRootService::rootOperationKey = QStringLiteral("dunvale_library_root_operation_v1");

namespace {

// The copy on a pool thread between two database steps: the database stays
// free for every other reader while gigabytes are copied.
QCoro::Task<> changeLibraryRoot(std::shared_ptr<AppDatabase> db, std::shared_ptr<LibrarySync> sync, bool copy,
                                QString folder, std::optional<QString> home)
{
    auto beginning = db->run([copy, folder, home](DatabaseSession& s) {
        return LibraryRootMove::beginChange(s, copy, folder, home);
    });
    const std::optional<LibraryRootMove::CopyPlan> plan = co_await std::move(beginning);
    if (!plan)
        co_return;
    // Captured by value, so the worker thread has its own plan and its own share of sync.
    auto copyTree = [plan, sync] { LibraryRootCopy::copyAndVerify(plan->oldRoot, plan->newRoot, *sync); };
    auto copying = runOnWorker(std::move(copyTree));
    auto copyCaught = caught(std::move(copying));
    const Caught<void> copied = co_await std::move(copyCaught);
    if (copied.isFailure()) {
        // A failure to clear the record is caught and dropped, so the caller receives the error of
        // the copy, which came first.
        auto abandoning = db->run(&LibraryRootMove::abandonCopy);
        auto abandonCaught = caught(std::move(abandoning));
        co_await std::move(abandonCaught);
        std::rethrow_exception(copied.exceptionOrNull());
    }
    // A throw from here is not followed by abandonCopy: the record stays, and picking the same
    // folder again resumes the move.
    auto finishing = db->run([plan](DatabaseSession& s) { LibraryRootMove::finishCopy(s, *plan); });
    co_await std::move(finishing);
}

} // namespace

// Without a queue the service makes its own, and its changes then take turns only among
// themselves. To wait for other library work it must be given the queue that work uses.
LibraryRootService::LibraryRootService(std::shared_ptr<AppDatabase> database, std::optional<QString> homeFolder,
                                       std::shared_ptr<ProcessWorkAdmissionGate> gate,
                                       std::shared_ptr<LibraryWorkQueue> queue, std::shared_ptr<LibrarySync> sync)
    : m_database(std::move(database))
    , m_homeFolder(std::move(homeFolder))
    , m_gate(std::move(gate))
    , m_queue(queue ? std::move(queue) : std::make_shared<LibraryWorkQueue>())
    , m_sync(std::move(sync))
{
}

// Folders are compared as written on this system: letter case counts on Linux.
QString LibraryRootService::identity(const QString& folder)
{
    return LibraryPathPolicy::canonical(folder);
}

QCoro::Task<bool> LibraryRootService::isConfirmed(QString folder) const
{
    // The job and its task are named: GCC 12 destroys a temporary that
    // captures a QString twice when it sits in a co_await expression.
    auto job = [folder](DatabaseSession& s) {
        // While a move is pending no folder counts as confirmed, and detached assets are left
        // alone.
        if (LibraryRootMove::isPending(s))
            return false;
        // Asking also writes: detached assets are marked again before the folders are compared,
        // whether or not they match.
        LibraryRootMove::restoreDetachedAssets(s);
        const std::optional<QString> stored = AppSettingsSql::getSetting(s, confirmedRootKey);
        return stored && *stored == identity(folder);
    };
    auto asking = runLibraryJob<bool>(m_database, std::move(job));
    const auto answer = co_await std::move(asking);
    co_return answer.isSuccess() && answer.dataOrThrow();
}

QCoro::Task<std::optional<QString>> LibraryRootService::confirmedRoot() const
{
    auto reading = runLibraryJob<std::optional<QString>>(
        m_database, [](DatabaseSession& s) { return AppSettingsSql::getSetting(s, confirmedRootKey); });
    const auto answer = co_await std::move(reading);
    // A failed read looks the same to the caller as a root that was never confirmed.
    co_return answer.isSuccess() ? answer.dataOrThrow() : std::nullopt;
}

QCoro::Task<Result<LibraryRootService::Done>> LibraryRootService::confirm(QString folder) const
{
    const std::optional<QString> home = m_homeFolder;
    return runLibraryJob<Done>(m_database, [folder, home](DatabaseSession& s) {
        LibraryRootMove::confirmRoot(s, folder, home);
        return Done{};
    });
}

QCoro::Task<Result<LibraryRootService::Done>> LibraryRootService::changeRoot(bool copy, QString folder) const
{
    // Declared outside the block so that the lease lasts until the coroutine ends. It is tried
    // once, without waiting, and a refusal becomes a failed Result.
    AdmissionLease lease;
    if (m_gate) {
        lease = m_gate->tryAcquireInstall();
        if (!lease)
            co_return Result<Done>::failure(std::make_exception_ptr(AppException::validation(
                QStringLiteral("Wait for the current download action before changing the Library Root"))));
    }
    // The members are copied before the first co_await, so nothing after a suspension reads them
    // through this.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::optional<QString> home = m_homeFolder;
    const std::shared_ptr<LibraryWorkQueue> queue = m_queue;
    const std::shared_ptr<LibrarySync> sync = m_sync;
    const auto turn = co_await queue->enter();
    auto changing = caught(changeLibraryRoot(database, sync, copy, folder, home));
    co_return co_await std::move(changing);
}

} // namespace korvel
