/*
 * Stands in for the downloads notifier behind the list's commands: each command adds one line of
 * text to a shared log and then answers from public switches that a test sets beforehand. Most
 * commands for a single download share one helper, and the bulk ones share another. Refusals can
 * leave an error in the state that callers read. Apart from a pause told to yield, no command has
 * a point at which it suspends.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "features/download_list/presentation/download_command_target.h"

#include <QCoroTimer>
#include <QStringList>

namespace korvel::test {

// A downloads notifier that answers as told and records what it was asked.
class FakeCommandTarget final : public DownloadCommandTarget {
public:
    DownloadsState current;
    // Entries are in call order, as a verb and its arguments, such as "pause 7" or "bulkPause
    // 1,2". Tests compare this text, so its wording is part of the contract.
    QStringList calls;
    bool answer = true;
    // Copied into the state's error when a command is refused; left unset, it makes the refusal
    // one without a message.
    std::optional<UserText> errorOnFailure;
    StartNowOutcome startOutcome = StartNowOutcome::accepted;
    // A set that is present but empty refuses every id, unlike no set at all.
    std::optional<QSet<qint64>> acceptOnly; // bulk calls accept these; all when none
    bool bulkThrows = false;
    // Answers withdrawWaitingResume alone, apart from the general answer.
    bool withdraws = true;
    bool yields = false; // answers only after the event loop ran once

    const DownloadsState& state() const override { return current; }

    QCoro::Task<bool> pauseDownload(qint64 id) override
    {
        // A sleep of zero still suspends until the event loop runs. The call is logged only after
        // that, so a test can look at the time in which the pause is pending.
        if (yields)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return reply(QStringLiteral("pause %1").arg(id));
    }
    QCoro::Task<bool> resumeDownload(qint64 id) override { co_return reply(QStringLiteral("resume %1").arg(id)); }
    bool withdrawWaitingResume(qint64 id) override
    {
        calls << QStringLiteral("withdraw %1").arg(id);
        return withdraws;
    }
    QCoro::Task<bool> cancelDownload(qint64 id) override { co_return reply(QStringLiteral("cancel %1").arg(id)); }
    QCoro::Task<bool> retryDownloadAccepted(qint64 id) override { co_return reply(QStringLiteral("retry %1").arg(id)); }
    void noteRetrySource(qint64 id, RetrySource, std::optional<QString>) override
    {
        calls << QStringLiteral("source %1").arg(id);
    }
    QCoro::Task<bool> restartStalledDownload(qint64 id) override
    {
        co_return reply(QStringLiteral("restart %1").arg(id));
    }
    QCoro::Task<bool> redownloadMissingFileAccepted(qint64 id) override
    {
        co_return reply(QStringLiteral("redownload %1").arg(id));
    }
    QCoro::Task<StartNowOutcome> startNow(qint64 id) override
    {
        calls << QStringLiteral("start %1").arg(id);
        // Only a refusal writes the error; other outcomes leave it as it was, and the general
        // answer has no say here.
        if (startOutcome == StartNowOutcome::refused)
            current.error = errorOnFailure;
        co_return startOutcome;
    }
    QCoro::Task<bool> stopAndSaveDownload(qint64 id) override { co_return reply(QStringLiteral("stop %1").arg(id)); }
    QCoro::Task<QSet<qint64>> bulkPauseAcceptedIds(QList<qint64> ids) override { co_return bulk(QStringLiteral("bulkPause"), ids); }
    QCoro::Task<QSet<qint64>> bulkResumeAcceptedIds(QList<qint64> ids) override { co_return bulk(QStringLiteral("bulkResume"), ids); }
    QCoro::Task<QSet<qint64>> bulkRetryAcceptedIds(QList<qint64> ids) override { co_return bulk(QStringLiteral("bulkRetry"), ids); }
    QCoro::Task<QSet<qint64>> bulkDeleteAcceptedIds(QList<qint64> ids, bool deleteFiles) override
    {
        co_return bulk(deleteFiles ? QStringLiteral("bulkDeleteFiles") : QStringLiteral("bulkDelete"), ids);
    }
    QCoro::Task<bool> deleteDownload(qint64 id, bool deleteFile) override
    {
        // The flag is written as a number: deleting download 7 with its file logs "delete 7 1".
        co_return reply(QStringLiteral("delete %1 %2").arg(id).arg(deleteFile));
    }
    QCoro::Task<int> deleteOrphanedDownloads(QList<qint64> ids) override
    {
        co_return int(bulk(QStringLiteral("orphans"), ids).size());
    }
    void revalidateFile(qint64 id, QString, QString) override { calls << QStringLiteral("revalidate %1").arg(id); }
    QCoro::Task<> scheduleFor(qint64 id, Instant time, RecurrenceRule rule) override
    {
        // The two texts are filled in by one arg call, so a percent sign in the rule's JSON is not
        // taken for a placeholder.
        calls << QStringLiteral("schedule %1 %2 %3")
                     .arg(id)
                     .arg(toUtcDateTime(time).toString(Qt::ISODate), rule.toJson());
        // The task carries no result, so the state's error is the one sign of a refusal.
        if (!answer)
            current.error = errorOnFailure;
        co_return;
    }
    QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString note) override
    {
        calls << QStringLiteral("note %1 %2").arg(id).arg(note);
        // A refused note comes back as a storage error inside the result, and the state's error is
        // not touched.
        if (!answer)
            co_return Result<std::monostate>::failure(AppException::storage(QStringLiteral("database is locked")));
        co_return Result<std::monostate>::success(std::monostate{});
    }
    QCoro::Task<bool> setPriority(qint64 id, DownloadPriority) override { co_return reply(QStringLiteral("priority %1").arg(id)); }
    void endPlaylistSession(const QString& id) override { calls << QStringLiteral("end ") + id; }

private:
    bool reply(const QString& call)
    {
        calls << call;
        // The error is set before the answer is returned, so a caller that sees false can already
        // read it. Success does not clear an older error.
        if (!answer)
            current.error = errorOnFailure;
        return answer;
    }
    // Logs all ids asked for, in their order, and returns those accepted. Asked for 1, 2 and 3
    // with only 2 and 9 accepted, it logs "1,2,3" after the name and returns just 2.
    QSet<qint64> bulk(const QString& name, const QList<qint64>& ids)
    {
        QStringList list;
        for (const qint64 id : ids)
            list << QString::number(id);
        calls << name + QLatin1Char(' ') + list.join(QLatin1Char(','));
        // Thrown after logging, so the attempt is still on record. The callers are coroutines, so
        // the exception reaches whoever awaits the task.
        if (bulkThrows)
            throw std::runtime_error("bulk failed");
        QSet<qint64> accepted;
        for (const qint64 id : ids) {
            if (!acceptOnly || acceptOnly->contains(id))
                accepted.insert(id);
        }
        return accepted;
    }
};

} // namespace korvel::test
