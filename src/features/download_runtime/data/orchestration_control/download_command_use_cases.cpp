/*
 * Checks a user's command against the row's current status before passing it to the control
 * operations. The use cases share one path: read the row, return a read failure unchanged, refuse
 * a status that does not fit, then forward. The check gives an early, readable refusal; the status
 * can still change before the command runs, so the operations must make their own check.
 */
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"

#include "features/download_runtime/data/orchestration_control/download_control_operations.h"

namespace korvel {

// Without a text lookup the label's key itself is shown, so m_tr can be called without a test.
DownloadCommandGate::DownloadCommandGate(std::shared_ptr<DownloadRepository> repository,
                                         std::shared_ptr<DownloadControlOperations> control, TextLookup tr)
    : m_repository(std::move(repository))
    , m_control(std::move(control))
    , m_tr(tr ? std::move(tr) : TextLookup([](const QString& key) { return key; }))
{
}

QCoro::Task<Result<DownloadEntity>> DownloadCommandGate::read(qint64 id) const
{
    co_return co_await m_repository->getDownloadById(id);
}

Result<Unit> DownloadCommandGate::refuse(const QString& prefix, const DownloadEntity& row) const
{
    // The id and status travel as data next to the translated message, so a caller can react to
    // them without parsing text.
    Json data = Json::object();
    data["downloadId"] = row.id;
    data["status"] = toString(row.status).toStdString();
    return Result<Unit>::failure(std::make_exception_ptr(
        AppException::download(prefix + DownloadStatusX::displayLabel(row.status, m_tr), std::nullopt, std::move(data))));
}

QCoro::Task<Result<Unit>> CancelDownloadUseCase::call(qint64 id)
{
    const auto row = co_await read(id);
    if (row.isFailure())
        co_return Result<Unit>::failure(row.exceptionOrNull());
    if (!row.dataOrThrow().canCancel())
        co_return refuse(QStringLiteral("Download cannot be cancelled in current state: "), row.dataOrThrow());
    co_return co_await m_control->cancelDownload(id);
}

QCoro::Task<Result<Unit>> DeleteDownloadUseCase::call(qint64 id, bool deleteFile, bool completedOnly)
{
    const auto row = co_await read(id);
    if (row.isFailure())
        co_return Result<Unit>::failure(row.exceptionOrNull());
    // completedOnly narrows the rule and never widens it: a failed row that may otherwise be
    // deleted is refused, and a completed one must still pass canDelete.
    const bool allowed = row.dataOrThrow().canDelete() && (!completedOnly || row.dataOrThrow().status == DownloadStatus::completed);
    if (!allowed)
        co_return refuse(QStringLiteral("Download cannot be deleted in current state: "), row.dataOrThrow());
    // The last argument asks for the history projection to be removed too, whether or not the file
    // is deleted.
    co_return co_await m_control->deleteDownload(id, deleteFile, true);
}

QCoro::Task<Result<Unit>> PauseDownloadUseCase::call(qint64 id)
{
    const auto row = co_await read(id);
    if (row.isFailure())
        co_return Result<Unit>::failure(row.exceptionOrNull());
    if (!row.dataOrThrow().canPause())
        co_return refuse(QStringLiteral("Download cannot be paused in current state: "), row.dataOrThrow());
    co_return co_await m_control->pauseDownload(id);
}

QCoro::Task<Result<Unit>> ResumeDownloadUseCase::call(qint64 id)
{
    const auto row = co_await read(id);
    if (row.isFailure())
        co_return Result<Unit>::failure(row.exceptionOrNull());
    if (!row.dataOrThrow().canResume())
        co_return refuse(QStringLiteral("Download cannot be resumed in current state: "), row.dataOrThrow());
    co_return co_await m_control->resumeDownload(id);
}

} // namespace korvel
