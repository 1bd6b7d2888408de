/*
 * Forwards row deletes to the control operations, looked up through the shared slot at the time of
 * the delete.
 */
#include "features/download_runtime/data/orchestration_control/control_row_deletion.h"

#include "core/errors/app_exception.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"

namespace korvel {

namespace {

QCoro::Task<Result<std::monostate>> deleteThrough(ControlRowDeletion::Slot control, qint64 id) {
    const auto operations = control->lock();
    if (!operations)
        co_return Result<std::monostate>::failure(
            AppException::download(QStringLiteral("Downloads are shutting down.")));
    // The locked pointer keeps the operations alive across the await. Passing false leaves the
    // output file on disk and hides the row from the history.
    auto deleting = operations->deleteDownload(id, false);
    co_return co_await std::move(deleting);
}

} // namespace

ControlRowDeletion::ControlRowDeletion(Slot control)
    : m_control(std::move(control)) {}

QCoro::Task<Result<std::monostate>> ControlRowDeletion::deleteRow(qint64 id) {
    return deleteThrough(m_control, id);
}

} // namespace korvel
