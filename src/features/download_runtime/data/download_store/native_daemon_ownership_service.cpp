#include "features/download_runtime/data/download_store/native_daemon_ownership_service.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/timer_source.h"
#include "features/download_runtime/data/download_store/daemon_ownership_rules.h"
#include "features/download_runtime/data/download_store/engine_link_queries.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_runtime/data/download_store/download_queries.h"

namespace korvel {

namespace {

namespace Rules = DaemonOwnershipRules;

const QString kCommandId = QStringLiteral("command_id");
const QString kJobId = QStringLiteral("engine_job_id");
const QString kRevision = QStringLiteral("engine_revision");
const QString kSequence = QStringLiteral("last_event_sequence");
const QString kDownloadId = QStringLiteral("download_id");

qint64 epochMs(Instant at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

bool isRevisionConflict(const std::exception_ptr& error) {
    return errorText(error).contains(QLatin1String("revisionConflict"));
}

// The row a browser job stands for: found by its intent, else inserted from
// the job. Prepares the link of the job's command; none when the job cannot
// make a row.
std::optional<qint64> adoptBrowserJobInSession(DatabaseSession& s, const NativeDownloadDaemonJob& job,
                                               const QString& intentId) {
    std::optional<qint64> id;
    if (const auto row = EngineLinkSql::getDownloadByBrowserIntentId(s, intentId)) {
        id = row->integer(QStringLiteral("id"));
    } else {
        const auto status = Rules::statusForDaemonState(job.state);
        const auto path = Rules::pathContextFor(job.destinationPath);
        if (!status || path.basename.isEmpty() || path.directory.isEmpty() ||
            path.directory == QLatin1String("."))
            return std::nullopt;
        Companion values(AppSchema::table(QStringLiteral("downloads")));
        values.set(QStringLiteral("browser_intent_id"), intentId)
            .set(QStringLiteral("download_method"), DownloadMethod::direct)
            .set(QStringLiteral("filename"), path.basename)
            .set(QStringLiteral("status"), toString(*status))
            .set(QStringLiteral("platform"), QStringLiteral("browser"))
            .set(QStringLiteral("save_path"), path.directory)
            .set(QStringLiteral("source_url"), job.url)
            .set(QStringLiteral("title"), path.basename)
            .set(QStringLiteral("url"), job.url);
        id = DownloadSql::insertDownload(s, values);
    }
    const auto link = EngineLinkSql::getDownloadEngineLink(s, *id);
    if (!link) {
        EngineLinkSql::prepareDownloadDaemonOwnership(s, job.commandId, *id);
    } else if (link->text(kCommandId) != job.commandId) {
        throw StateError(QStringLiteral("Browser intent ") + intentId +
                         QStringLiteral(" is already owned by another command"));
    }
    return id;
}

} // namespace

NativeDaemonOwnershipService::NativeDaemonOwnershipService(std::shared_ptr<DownloadLocalDataSource> local,
                                                           std::shared_ptr<DownloadNativeDataSource> native,
                                                           std::shared_ptr<TimerSource> timers,
                                                           std::shared_ptr<const Clock> clock)
    : m_local(std::move(local))
    , m_native(std::move(native))
    , m_timers(std::move(timers))
    , m_clock(std::move(clock)) {}

QCoro::Task<> NativeDaemonOwnershipService::startProjection() {
    if (m_feed)
        co_return;
    const std::weak_ptr<NativeDaemonOwnershipService> weak = weak_from_this();
    m_feed =
        m_native->watchDaemonProjection(m_timers, [weak](const NativeDownloadDaemonProjection& projection) {
            const auto self = weak.lock();
            if (!self || !projection.connected)
                return;
            self->m_chain.append([self, projection] { return self->applyProjection(projection); });
        });
}

QCoro::Task<> NativeDaemonOwnershipService::applyProjection(NativeDownloadDaemonProjection projection) {
    auto self = shared_from_this();
    try {
        auto applying = reconcileInTurn(std::move(projection));
        co_await std::move(applying);
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("[QZD] Failed to apply daemon projection: ") +
                          QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> NativeDaemonOwnershipService::dispose() {
    auto self = shared_from_this();
    if (m_feed)
        m_feed->cancel();
    co_await m_chain.idle();
    m_feed.reset();
    m_speedSamples.clear();
}

QCoro::Task<int>
NativeDaemonOwnershipService::reconcileProjection(NativeDownloadDaemonProjection projection) {
    auto self = shared_from_this();
    auto reconciling = m_chain.run<int>([self, projection] { return self->reconcileInTurn(projection); });
    co_return co_await std::move(reconciling);
}

QCoro::Task<int> NativeDaemonOwnershipService::reconcileInTurn(NativeDownloadDaemonProjection projection) {
    auto self = shared_from_this();
    int projected = 0;
    for (const NativeDownloadDaemonJob& job : std::as_const(projection.jobs)) {
        auto link = co_await m_local->getDaemonOwnershipByJobId(job.jobId);
        if (!link)
            link = co_await m_local->getDaemonOwnershipByCommandId(job.commandId);
        if (!link) {
            auto adopting = importBrowserJob(job);
            link = co_await std::move(adopting);
        }
        if (!link)
            continue;
        if (!link->optText(kJobId)) {
            auto confirming = confirmOwnership(link->text(kCommandId), job.jobId, job.revision);
            if (!co_await std::move(confirming))
                continue;
        }
        if (co_await m_local->reconcileDaemonOwnership(job.jobId, job.revision, projection.lastSequence)) {
            auto projecting = projectJob(job);
            co_await std::move(projecting);
            ++projected;
        }
    }
    co_return projected;
}

QCoro::Task<bool> NativeDaemonOwnershipService::confirmOwnership(QString commandId, QString jobId,
                                                                 qint64 revision) {
    auto self = shared_from_this();
    auto awaiting = m_local->confirmDaemonOwnership(commandId, jobId, revision);
    if (co_await std::move(awaiting))
        co_return true;
    const auto link = co_await m_local->getDaemonOwnershipByCommandId(commandId);
    co_return link && link->optText(kJobId) == jobId && link->integer(kRevision) >= revision;
}

QCoro::Task<std::optional<DownloadEngineLink>>
NativeDaemonOwnershipService::importBrowserJob(NativeDownloadDaemonJob job) {
    auto self = shared_from_this();
    const QString intentId = job.browserIntentId.value_or(QString()).trimmed();
    if (intentId.isEmpty() || job.url.isEmpty() || job.destinationPath.isEmpty() || job.commandId.isEmpty())
        co_return std::nullopt;
    auto adopting = m_local->transaction(
        [job, intentId](DatabaseSession& s) { return adoptBrowserJobInSession(s, job, intentId); });
    const std::optional<qint64> id = co_await std::move(adopting);
    if (!id)
        co_return std::nullopt;
    auto confirming = confirmOwnership(job.commandId, job.jobId, job.revision);
    if (!co_await std::move(confirming))
        co_return std::nullopt;
    co_return co_await m_local->getDaemonOwnership(*id);
}

QCoro::Task<> NativeDaemonOwnershipService::projectJob(NativeDownloadDaemonJob job) {
    auto self = shared_from_this();
    const auto link = co_await m_local->getDaemonOwnershipByJobId(job.jobId);
    if (!link || link->integer(kRevision) > job.revision)
        co_return;
    if (!co_await m_local->getDownloadById(link->integer(kDownloadId)))
        co_return;
    const qint64 at = job.updatedAtMs > 0 ? job.updatedAtMs : epochMs(m_clock->now());
    qint64 speed = 0;
    const auto sample = m_speedSamples.constFind(job.jobId);
    if (job.state == QLatin1String("transferring") && sample != m_speedSamples.constEnd())
        speed = Rules::speedBetween(sample->bytes, sample->epochMs, job.downloadedBytes, at);
    m_speedSamples.insert(job.jobId, SpeedSample{job.downloadedBytes, at});
    const auto status = Rules::statusForDaemonState(job.state);
    if (!status) {
        appLogger().warning(QStringLiteral("[QZD] Ignoring unknown daemon state: ") + job.state);
        co_return;
    }
    DaemonDownloadProjection projection;
    projection.engineJobId = job.jobId;
    projection.engineRevision = job.revision;
    projection.status = *status;
    projection.downloadedBytes = job.downloadedBytes;
    projection.totalBytes = job.totalBytes;
    projection.speed = speed;
    if (job.state == QLatin1String("failed"))
        projection.errorMessage = Rules::failureMessage(job.errorCode);
    co_await m_local->projectDaemonDownload(projection);
    if (Rules::isTerminal(job.state))
        m_speedSamples.remove(job.jobId);
}

QCoro::Task<NativeDownloadDaemonCreateOutcome>
NativeDaemonOwnershipService::claimAndCreateDirectJob(QString commandId, qint64 downloadId,
                                                      std::optional<QString> browserIntentId,
                                                      QString destinationPath, QString url) {
    auto self = shared_from_this();
    const auto link = co_await m_local->getDaemonOwnership(downloadId);
    if (!link)
        co_await m_local->prepareDaemonOwnership(commandId, downloadId);
    else if (link->text(kCommandId) != commandId)
        throw StateError(
            QStringLiteral("Download %1 is already claimed by another daemon command").arg(downloadId));
    auto subscribing = startProjection();
    co_await std::move(subscribing);
    auto creating = m_native->createDaemonJob(commandId, browserIntentId, destinationPath, url);
    const NativeDownloadDaemonCreateOutcome outcome = co_await std::move(creating);
    auto confirming = confirmOwnership(commandId, outcome.job.jobId, outcome.job.revision);
    if (!co_await std::move(confirming))
        throw StateError(QStringLiteral("Daemon ownership receipt conflicts with local state"));
    auto projecting = m_chain.run<void>([self, job = outcome.job] { return self->projectCreated(job); });
    co_await std::move(projecting);
    co_return outcome;
}

QCoro::Task<> NativeDaemonOwnershipService::projectCreated(NativeDownloadDaemonJob job) {
    auto self = shared_from_this();
    // A link with a sequence already follows the feed, which carries the
    // job on from there: the answer could only set the row back.
    const auto link = co_await m_local->getDaemonOwnershipByJobId(job.jobId);
    if (link && link->integer(kSequence) > 0)
        co_return;
    auto projecting = projectJob(std::move(job));
    co_await std::move(projecting);
}

QCoro::Task<NativeDownloadDaemonCommandOutcome>
NativeDaemonOwnershipService::command(qint64 downloadId, QString verb, DaemonCall call) {
    auto self = shared_from_this();
    for (int attempt = 1;; ++attempt) {
        const Caught<NativeDownloadDaemonCommandOutcome> outcome = co_await caught(commandOnce(downloadId, verb, call));
        if (outcome.isSuccess())
            co_return outcome.dataOrThrow();
        if (attempt >= kCommandAttempts || !isRevisionConflict(outcome.exceptionOrNull()))
            std::rethrow_exception(outcome.exceptionOrNull());
        // The link lags behind the job: catch up, so the next attempt names
        // the job's current revision (and so carries a new command id).
        auto reading = m_native->readDaemonProjection();
        const NativeDownloadDaemonProjection fresh = co_await std::move(reading);
        auto reconciling = reconcileProjection(fresh);
        co_await std::move(reconciling);
    }
}

QCoro::Task<NativeDownloadDaemonCommandOutcome>
NativeDaemonOwnershipService::commandOnce(qint64 downloadId, QString verb, DaemonCall call) {
    auto self = shared_from_this();
    const auto link = co_await m_local->getDaemonOwnership(downloadId);
    if (!link)
        throw StateError(QStringLiteral("Download %1 is not daemon-owned").arg(downloadId));
    const std::optional<QString> jobId = link->optText(kJobId);
    if (!jobId)
        throw StateError(
            QStringLiteral("Download %1 is awaiting daemon create reconciliation").arg(downloadId));
    const qint64 revision = link->integer(kRevision);
    auto sending = call(Rules::commandId(verb, *jobId, revision), revision, *jobId);
    const NativeDownloadDaemonCommandOutcome outcome = co_await std::move(sending);
    // The feed may have moved the link on while the command was out: the
    // receipt is taken at the sequence the link has now, and a link that
    // already shows the job at the receipt's revision or later has it. When
    // the feed moves the link again between the read and the write, the
    // receipt is taken again at the newer sequence.
    const auto now = co_await m_local->getDaemonOwnership(downloadId);
    qint64 sequence = now ? now->integer(kSequence) : link->integer(kSequence);
    for (int retake = 0;; ++retake) {
        if (co_await m_local->reconcileDaemonOwnership(*jobId, outcome.revision, sequence))
            break;
        const auto after = co_await m_local->getDaemonOwnership(downloadId);
        const bool sameJob = after && after->optText(kJobId) == jobId;
        if (sameJob && after->integer(kRevision) >= outcome.revision)
            break;
        if (!sameJob || after->integer(kSequence) <= sequence || retake >= kReceiptRetakes)
            throw StateError(QStringLiteral("Daemon command receipt is stale or conflicts locally"));
        sequence = after->integer(kSequence);
    }
    co_return outcome;
}

QCoro::Task<> NativeDaemonOwnershipService::sendVerb(qint64 downloadId, QString verb, DaemonVerb call) {
    const auto native = m_native;
    auto sending = command(downloadId, std::move(verb), [native, call](QString id, qint64 revision, QString job) {
        return ((*native).*call)(std::move(id), revision, std::move(job));
    });
    co_await std::move(sending);
}

QCoro::Task<> NativeDaemonOwnershipService::pause(qint64 downloadId) {
    return sendVerb(downloadId, QStringLiteral("pause"), &DownloadNativeDataSource::pauseDaemonJob);
}

QCoro::Task<> NativeDaemonOwnershipService::resume(qint64 downloadId) {
    return sendVerb(downloadId, QStringLiteral("resume"), &DownloadNativeDataSource::resumeDaemonJob);
}

QCoro::Task<> NativeDaemonOwnershipService::cancel(qint64 downloadId) {
    return sendVerb(downloadId, QStringLiteral("cancel"), &DownloadNativeDataSource::cancelDaemonJob);
}

QCoro::Task<> NativeDaemonOwnershipService::retry(qint64 downloadId) {
    return sendVerb(downloadId, QStringLiteral("retry"), &DownloadNativeDataSource::retryDaemonJob);
}

QCoro::Task<> NativeDaemonOwnershipService::remove(qint64 downloadId) {
    return sendVerb(downloadId, QStringLiteral("remove"), &DownloadNativeDataSource::removeDaemonJob);
}

QCoro::Task<> NativeDaemonOwnershipService::setPriority(qint64 downloadId, int daemonPriority) {
    const auto native = m_native;
    const auto priority = quint32(daemonPriority);
    auto sending =
        command(downloadId, QStringLiteral("priority-%1").arg(daemonPriority),
                [native, priority](QString id, qint64 revision, QString job) {
                    return native->setDaemonJobPriority(std::move(id), revision, std::move(job), priority);
                });
    co_await std::move(sending);
}

QCoro::Task<> NativeDaemonOwnershipService::removeForLibraryDelete(qint64 downloadId) {
    auto self = shared_from_this();
    const Instant deadline = m_clock->now() + kRemovalDeadline;
    qint64 lastSequence = 0;
    bool cancelSent = false;
    for (;;) {
        if (m_clock->now() > deadline)
            throw DaemonTimeoutError(
                QStringLiteral("Timed out waiting for daemon removal before library delete"));
        const std::chrono::milliseconds wait =
            lastSequence == 0 ? std::chrono::milliseconds(0) : kRemovalPoll;
        auto reading = m_native->readDaemonProjection(lastSequence, wait);
        const NativeDownloadDaemonProjection projection = co_await std::move(reading);
        lastSequence = projection.lastSequence;
        auto reconciling = reconcileProjection(projection);
        co_await std::move(reconciling);
        const auto link = co_await m_local->getDaemonOwnership(downloadId);
        const QString jobId = link ? link->optText(kJobId).value_or(QString()) : QString();
        const auto job = projection.jobs.constFind(jobId);
        if (jobId.isEmpty() || job == projection.jobs.constEnd())
            continue;
        auto settling = settleForRemoval(downloadId, *job, &cancelSent);
        if (co_await std::move(settling))
            co_return;
    }
}

QCoro::Task<bool> NativeDaemonOwnershipService::settleForRemoval(qint64 downloadId,
                                                                 NativeDownloadDaemonJob job,
                                                                 bool* cancelSent) {
    auto self = shared_from_this();
    const QString& state = job.state;
    if (state == QLatin1String("removed"))
        co_return true;
    if (state == QLatin1String("cancelled") || state == QLatin1String("failed") ||
        state == QLatin1String("completed")) {
        auto removing = remove(downloadId);
        co_await std::move(removing);
        co_return true;
    }
    const bool busy = state == QLatin1String("removing") || state == QLatin1String("cancelling") ||
                      state == QLatin1String("finalizing");
    if (!busy && !*cancelSent) {
        *cancelSent = true;
        auto cancelling = cancel(downloadId);
        co_await std::move(cancelling);
    }
    co_return false;
}

} // namespace korvel
