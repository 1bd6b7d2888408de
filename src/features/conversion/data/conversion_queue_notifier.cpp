/*
 * Holds the job list of the conversion queue and admits new jobs to it. A change replaces the
 * whole list through publish, which raises the revision. addToQueue takes a work lease;
 * addAdmitted then checks the input and the folder, reserves an output name, stores the row and
 * publishes the job. prepareOutputTargetForStart tests the name again for a job that is about to
 * run and moves the job if the name has been taken. Names are compared by outputTargetKey, and a
 * reservation protects a chosen name while its database write is pending.
 */
#include "features/conversion/data/conversion_queue_notifier.h"

#include "core/database/app_database.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/native_file_path.h"
#include "core/utils/process/latch.h"
#include "features/conversion/data/conversion_job_queries.h"
#include "features/conversion/data/conversion_job_rows.h"
#include "features/conversion/data/conversion_repository.h"
#include "features/conversion/data/input_aliases.h"
#include "features/conversion/domain/conversion_output_naming.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>

namespace korvel {

int ConversionQueueState::activeCount() const {
    return int(std::count_if(jobs.begin(), jobs.end(),
                             [](const ConversionJob& job) { return isActiveConversion(job.status); }));
}

// The pointer leads into this state's list, so it must not be kept past a state change or an
// await; findJob returns a copy for that purpose.
const ConversionJob* ConversionQueueState::find(const QString& id) const {
    for (const ConversionJob& job : jobs) {
        if (job.id == id)
            return &job;
    }
    return nullptr;
}

// The limit on parallel work is clamped: 0 processors give 1, 2 give 2 and 16 give 4. It is read
// from m_services because the parameter has been moved from by then. Loading is detached, so the
// list may still be empty when the constructor returns.
ConversionQueueNotifier::ConversionQueueNotifier(ConversionQueueServices services, QObject* parent)
    : StateNotifier<ConversionQueueState>(ConversionQueueState{}, parent)
    , m_services(std::move(services))
    , m_concurrency(std::clamp(m_services.processorCount, 1, 4))
    , m_loaded(std::make_shared<Latch>()) {
    m_services.gate->setOutputCapacity(m_concurrency);
    connect(m_services.gate.get(), &ProcessWorkAdmissionGate::changed, this,
            &ConversionQueueNotifier::onWorkAdmissionChanged);
    detach(loadFromDatabase(), this);
}

ConversionQueueNotifier::~ConversionQueueNotifier() { dispose(); }

// Waits on a local copy of the latch, which therefore survives if the notifier is destroyed during
// the wait. Callers must still test their own Lifetime afterwards.
QCoro::Task<> ConversionQueueNotifier::loaded() {
    const auto latch = m_loaded;
    co_await latch->wait();
}

void ConversionQueueNotifier::publish(QList<ConversionJob> jobs) {
    setState(ConversionQueueState{std::move(jobs), state().revision + 1});
}

// An id that is no longer listed is ignored and nothing is published, so a coroutine that resumes
// late cannot bring back a removed job.
void ConversionQueueNotifier::replaceJob(const ConversionJob& job) {
    QList<ConversionJob> jobs = state().jobs;
    for (ConversionJob& entry : jobs) {
        if (entry.id == job.id) {
            entry = job;
            publish(std::move(jobs));
            return;
        }
    }
}

std::optional<ConversionJob> ConversionQueueNotifier::findJob(const QString& id) const {
    const ConversionJob* job = state().find(id);
    return job ? std::optional<ConversionJob>(*job) : std::nullopt;
}

bool ConversionQueueNotifier::isStillProbing(const QString& id) const {
    const ConversionJob* job = state().find(id);
    return job && job->status == ConversionStatus::probing;
}

QDateTime ConversionQueueNotifier::nowLocal() const { return toLocalDateTime(m_services.clock->now()); }

// Starts the write and returns without its result; awaitStatus fits where later steps depend on
// the row or a failure must reach the caller.
void ConversionQueueNotifier::writeStatus(const QString& id, ConversionStatus status, std::optional<QString> error) {
    detach(awaitStatus(id, status, std::move(error)), this);
}

namespace {
// A free function that holds the database by shared pointer, so the pending write needs nothing
// from the notifier and keeps the database alive until it ends.
QCoro::Task<> runConversionWrite(std::shared_ptr<AppDatabase> database, std::function<void(DatabaseSession&)> write) {
    co_await database->run(std::move(write));
}
} // namespace

void ConversionQueueNotifier::writeLater(std::function<void(DatabaseSession&)> write) {
    detach(runConversionWrite(m_services.database, std::move(write)), this);
}

QCoro::Task<> ConversionQueueNotifier::awaitStatus(QString id, ConversionStatus status, std::optional<QString> error) {
    const std::shared_ptr<AppDatabase> database = m_services.database;
    const QString name = toString(status);
    const auto write = [id, name, error](DatabaseSession& session) { ConversionJobSql::updateConversionJobStatus(session, id, name, error); };
    co_await database->run(write);
}

// exists() follows links and reports false for a broken one, so the link test is needed to treat
// its name as taken.
bool ConversionQueueNotifier::outputTargetExists(const QString& path) const {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Reservations count even for the ignored job; only the list lookup skips it. With no id to
// ignore, every listed job counts, finished and failed ones included, since an id never equals an
// empty optional.
bool ConversionQueueNotifier::isOutputTargetClaimedByAnotherJob(const QString& path,
                                                                const std::optional<QString>& ignoreJobId) const {
    const QString key = outputTargetKey(path);
    if (m_reservedOutputTargets.contains(key))
        return true;
    for (const ConversionJob& job : state().jobs) {
        if (job.id != ignoreJobId && outputTargetKey(job.outputPath) == key)
            return true;
    }
    return false;
}

bool ConversionQueueNotifier::isOutputTargetFree(const QString& path, const std::optional<QString>& ignoreJobId) const {
    return !outputTargetExists(path) && !isOutputTargetClaimedByAnotherJob(path, ignoreJobId);
}

QCoro::Task<ConversionJob> ConversionQueueNotifier::addToQueue(ConversionConfig config, QString inputPath,
                                                               std::optional<QString> presetName,
                                                               ConversionRequest request) {
    // The work lease is held until the job is stored or refused.
    const AdmissionLease lease = m_services.gate->tryAcquireWork();
    if (!lease)
        std::rethrow_exception(detail::admissionClosed());
    co_return co_await addAdmitted(std::move(config), std::move(inputPath), std::move(presetName), std::move(request));
}

namespace {

// Proves the folder takes new files, leaving nothing behind.
bool conversionFolderIsWritable(const QString& folder) {
    // Qt replaces the run of X with random characters and removes the folder when probe leaves
    // scope, early return included. One byte is written and flushed, since creating a file does
    // not prove that it takes data.
    QTemporaryDir probe(QDir(folder).filePath(QStringLiteral(".dunvale_write_test_XXXXXX")));
    if (!probe.isValid())
        return false;
    QFile file(probe.filePath(QStringLiteral("probe")));
    const bool written = file.open(QIODevice::WriteOnly) && file.write(QByteArray(1, '\0')) == 1 && file.flush();
    file.close();
    return written && probe.remove();
}

QCoro::Task<> storeNewJob(std::shared_ptr<AppDatabase> database, ConversionJob job) {
    const Companion row = conversionJobRow(job);
    const auto insert = [row](DatabaseSession& session) { ConversionJobSql::insertConversionJob(session, row); };
    co_await database->run(insert);
}

} // namespace

// Loading is awaited first, so that the names of saved jobs count as taken. There is no await
// between choosing the target and reserving it, so two additions on the notifier's thread cannot
// settle on the same name. A failure leaves no new job in the list.
QCoro::Task<ConversionJob> ConversionQueueNotifier::addAdmitted(ConversionConfig config, QString inputPath,
                                                                std::optional<QString> presetName,
                                                                ConversionRequest request) {
    const Lifetime life(this);
    co_await loaded();
    if (!life)
        throw PlainException(QStringLiteral("The conversion queue is closed"));
    // Read from the bytes on disk: Qt alone sees no file behind a name that is not UTF-8.
    const QFileInfo input(inputPath);
    const std::optional<qint64> inputSize = native_file_path::regularFileSize(inputPath);
    if (!inputSize) {
        throw ConversionAdmissionException(ConversionAdmissionReason::inputMissing,
                                           QStringLiteral("Input file not found: ") + inputPath);
    }
    const OutputFormat format = config.outputFormat;
    // The refusal needs evidence: a request that comes without media info is let through.
    if ((format == OutputFormat::gif || format == OutputFormat::webp) && request.mediaInfo &&
        !request.mediaInfo->hasVideo) {
        throw ConversionAdmissionException(ConversionAdmissionReason::videoRequired,
                                           QStringLiteral("Cannot create %1 from audio-only file")
                                               .arg(toString(format).toUpper()));
    }
    const auto free = [this](const QString& path) { return isOutputTargetFree(path, std::nullopt); };
    // A folder whose name is not UTF-8 has no text that reaches it: the
    // output is written beside its input through a link that has one.
    const QString outputDir = InputAliases(m_services.paths).readable(request.outputDir.value_or(input.path()));
    QString target = generateOutputPath(inputPath, config, request.customName, outputDir, request.suffix, free);
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder)) {
        throw ConversionAdmissionException(ConversionAdmissionReason::outputUnavailable,
                                           QStringLiteral("Cannot create output directory: ") + folder);
    }
    if (!conversionFolderIsWritable(folder)) {
        throw ConversionAdmissionException(ConversionAdmissionReason::outputUnavailable,
                                           QStringLiteral("Output directory is not writable: ") + folder);
    }
    // The name may have been taken on disk during the folder checks, so it is tested once more
    // right before it is reserved.
    while (!free(target))
        target = nextAvailableOutputTarget(target, config.isSplit(), free);
    const QString key = outputTargetKey(target);
    m_reservedOutputTargets.insert(key);

    ConversionJob job;
    job.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    job.inputPath = inputPath;
    job.outputPath = target;
    job.inputFilename = input.fileName();
    job.outputFilename = QFileInfo(target).fileName();
    job.inputSize = *inputSize;
    job.duration = request.mediaInfo ? request.mediaInfo->duration : std::nullopt;
    job.presetName = presetName;
    job.config = config;
    job.createdAt = nowLocal();

    auto storing = storeNewJob(m_services.database, job);
    const Caught<void> stored = co_await caught(std::move(storing));
    if (!life)
        throw PlainException(QStringLiteral("The conversion queue is closed"));
    // The reservation can go now: the job is appended below without another await, and from then
    // on its own entry claims the name. After a failed insert the name becomes free again.
    m_reservedOutputTargets.remove(key);
    if (stored.isFailure())
        std::rethrow_exception(stored.exceptionOrNull());
    QList<ConversionJob> jobs = state().jobs;
    jobs.append(job);
    publish(std::move(jobs));
    appLogger().info(QStringLiteral("[ConversionQueue] Added job %1: %2 -> %3")
                         .arg(job.id, job.inputFilename, job.outputFilename));
    processQueue();
    co_return job;
}

// An empty result means there is no job to start: it was removed, it left the probing state, or
// its new name could not be saved. Otherwise the returned job carries the path to write to, which
// differs from the stored one if that was taken.
QCoro::Task<std::optional<ConversionJob>> ConversionQueueNotifier::prepareOutputTargetForStart(QString jobId) {
    const Lifetime life(this);
    const auto job = findJob(jobId);
    if (!job || job->status != ConversionStatus::probing)
        co_return std::nullopt;
    const QString current = job->outputPath;
    const bool isFolder = job->config.isSplit();
    const QString base = isFolder ? normalizeSplitOutputPath(current) : current;
    // The job's own entry is ignored, or its present path would look claimed by itself.
    const auto free = [this, jobId](const QString& path) { return isOutputTargetFree(path, jobId); };
    QString candidate = base;
    const std::shared_ptr<AppDatabase> database = m_services.database;
    for (;;) {
        if (!free(candidate))
            candidate = nextAvailableOutputTarget(base, isFolder, free);
        if (candidate == current)
            co_return job;
        const QString key = outputTargetKey(candidate);
        if (m_reservedOutputTargets.contains(key))
            continue;
        m_reservedOutputTargets.insert(key);
        // The outcome is kept in a flag because C++ forbids co_await inside a catch block, and
        // onError below has to be awaited.
        bool written = true;
        try {
            const QString name = QFileInfo(candidate).fileName();
            const auto write = [jobId, name, candidate](DatabaseSession& session) {
                ConversionJobSql::updateConversionJobOutputTarget(session, jobId, name, candidate);
            };
            co_await database->run(write);
        } catch (...) {
            written = false;
        }
        if (!life)
            co_return std::nullopt;
        m_reservedOutputTargets.remove(key);
        if (!written) {
            appLogger().error(QStringLiteral("[ConversionQueue] Could not persist output target for ") + jobId);
            if (isStillProbing(jobId))
                co_await onError(jobId, QStringLiteral("Could not reserve a safe output filename. Retry the conversion."));
            co_return std::nullopt;
        }
        // A file may have appeared at this path during the write. The loop then picks another name
        // and saves it over the one just stored.
        if (outputTargetExists(candidate)) {
            candidate = nextAvailableOutputTarget(base, isFolder, free);
            continue;
        }
        const auto again = findJob(jobId);
        if (!again)
            co_return std::nullopt;
        // The path is updated even if the job left probing during the write, so that the list
        // matches the row; the job is just not handed back for starting.
        const ConversionJob moved =
            again->copyWith({.outputPath = candidate, .outputFilename = QFileInfo(candidate).fileName()});
        replaceJob(moved);
        if (moved.status != ConversionStatus::probing)
            co_return std::nullopt;
        co_return moved;
    }
}

} // namespace korvel
