/*
 * Carries out commands on one download against the queue, the retries and the store, and shows the
 * outcome through the host. A priority is published before it is stored and taken back if storing
 * fails, so the host's list has to be read anew after the wait. Ending the running scope makes a
 * waiting priority command give up without publishing or logging.
 */
#include "features/downloads/presentation/download_item_commands.h"

#include "features/downloads/presentation/required_log.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/domain/runtime/download_queue_control.h"
#include "features/downloads/domain/state/note_text.h"
#include "features/downloads/presentation/retry_runner.h"

namespace korvel {

DownloadItemCommands::DownloadItemCommands(Deps deps, RetryRunner& retries, Host& host, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_queue(*requiredPort(m_deps.queue, "DownloadItemCommands", "queue"))
    , m_retries(retries)
    , m_host(host) {
    requireLog(m_deps.log, "DownloadItemCommands");
}

void DownloadItemCommands::stop() {
    m_running.end();
}

void DownloadItemCommands::logLine(LogLevel level, const QString& line) const {
    m_deps.log(level, line);
}

// False means the download is not parked as paused, and then neither the retries nor the queue is
// touched.
bool DownloadItemCommands::withdrawWaitingResume(qint64 id) {
    if (m_queue.parkedStatus(id) != DownloadStatus::paused)
        return false;
    m_retries.invalidateRecovery(id);
    m_queue.forgetStartRequest(id);
    return true;
}

QCoro::Task<bool> DownloadItemCommands::setPriority(qint64 id, DownloadPriority priority) {
    const Lifetime life(m_running);
    const int wanted = DownloadPriorityX::value(priority);
    const auto indexOf = [this](qint64 rowId) {
        const auto& rows = m_host.downloads();
        const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                        [rowId](const DownloadEntity& row) { return row.id == rowId; });
        return found == rows.cend() ? qsizetype(-1) : qsizetype(found - rows.cbegin());
    };
    // An index holds only until the next wait, since the host's list can change meanwhile; that is
    // why the row is looked up by id again afterwards.
    const qsizetype at = indexOf(id);
    if (at < 0)
        co_return false;
    const int previous = m_host.downloads()[at].priority;
    DownloadRecords optimistic = m_host.downloads();
    DownloadEntity raised = optimistic[at];
    raised.priority = wanted;
    optimistic.replace(at, std::move(raised));
    m_host.publish({.downloads = optimistic});
    const Result<std::monostate> stored = co_await m_deps.store->updatePriority(id, wanted);
    if (!life)
        co_return false;
    // A row that left the list during the wait gives false although its priority was stored.
    if (stored.isSuccess())
        co_return indexOf(id) >= 0;
    const qsizetype now = indexOf(id);
    // Only a row that still shows this command's value is rolled back. If 1 was asked for and a
    // later command made it 2 during the wait, the 2 stays. The rollback edits the current list,
    // so other changes made meanwhile survive.
    if (now >= 0 && m_host.downloads()[now].priority == wanted) {
        DownloadRecords restored = m_host.downloads();
        DownloadEntity back = restored[now];
        back.priority = previous;
        restored.replace(now, std::move(back));
        m_host.publishKeepingError({.downloads = restored});
    }
    logLine(LogLevel::error, QStringLiteral("Failed to persist priority update: ") +
                                 LogError(stored.exceptionOrNull()).text());
    co_return false;
}

QString DownloadItemCommands::cutNote(const QString& text) {
    QString note = capNoteText(text);
    // Trimming comes after the cap because the cut itself can leave white space at the end.
    // Leading white space stays, and a note of nothing but spaces becomes empty.
    while (!note.isEmpty() && note.back().isSpace())
        note.chop(1);
    return note;
}

QCoro::Task<Result<std::monostate>> DownloadItemCommands::saveUserNote(qint64 id, QString text) {
    const Lifetime life(this);
    // The local pointer keeps the store alive through the wait even if this object goes; the
    // result is returned either way, only the log line depends on the object.
    const auto store = m_deps.store;
    const Result<std::monostate> saved = co_await store->saveUserNote(id, cutNote(text));
    if (life) {
        logLine(saved.isSuccess() ? LogLevel::info : LogLevel::error,
                (saved.isSuccess() ? QStringLiteral("Note saved for download ")
                                   : QStringLiteral("Failed to save note for download ")) +
                    QString::number(id));
    }
    co_return saved;
}

} // namespace korvel
