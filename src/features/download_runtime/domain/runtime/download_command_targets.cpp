/*
 * Tells what became of a row after a command on it failed, and words the failure for the user. A
 * fresh read ends in one of three states: removed, a known status, or neither, which is shown as
 * unreadable. Errors arrive as exception pointers and are told apart by rethrowing them and
 * comparing their message.
 */
#include "features/download_runtime/domain/runtime/download_command_targets.h"

#include "core/errors/app_exception.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"

namespace korvel {

namespace {

const QString notFoundMessage = QStringLiteral("Download not found");
const QString fileNotDeletedCode = QStringLiteral("download_file_not_deleted");

// The match is on the exact message, so if the wording differs from what the read reports, a
// removed row shows as unreadable. A null pointer gives false.
bool isNotFound(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.kind() == AppException::Kind::download && e.message() == notFoundMessage;
    } catch (...) {
    }
    return false;
}

} // namespace

QString CommandTarget::label() const {
    if (removed)
        return QStringLiteral("removed");
    return status ? toString(*status) : QStringLiteral("unreadable");
}

// An unreadable row is never settled. With `alsoSettled` empty the comparison is false, because
// the status holds a value by then.
bool CommandTarget::settled(std::optional<DownloadStatus> alsoSettled) const {
    if (removed)
        return true;
    return status && (DownloadStatusFamily::isTerminal(*status) || status == alsoSettled);
}

// The store is taken by value so that the coroutine shares ownership of it while the read is
// suspended.
QCoro::Task<CommandTarget> readCommandTarget(std::shared_ptr<DownloadQueueStore> store, qint64 id) {
    const Result<DownloadEntity> read = co_await store->getDownloadById(id);
    CommandTarget target;
    if (read.isFailure())
        target.removed = isNotFound(read.exceptionOrNull());
    else
        target.status = read.dataOrNull()->status;
    co_return target;
}

UserText keyedText(const char* key, const char* text) {
    return UserText{QString::fromLatin1(key), QString::fromUtf8(text), {}};
}

UserText deleteFailureText(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AppException& e) {
        if (e.message() == fileNotDeletedCode)
            return keyedText("downloads.fileNotDeleted", "The record was removed, but the file couldn't be deleted.");
    } catch (...) {
    }
    return userTextOf(error);
}

} // namespace korvel
