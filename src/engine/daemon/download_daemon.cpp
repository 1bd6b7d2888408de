/*
 * Runs downloads as jobs on background threads and publishes each change as a numbered event.
 * create() and command() alter a job under m_mutex and then call scheduleLocked(), which starts a
 * detached thread for each job that gets a slot. That thread downloads without the lock, takes it
 * again to settle the final state and schedules the next job. watch() sleeps until an event newer
 * than the caller's last one appears. Methods ending in Locked expect m_mutex to be held.
 */
#include "engine/daemon/download_daemon.h"

#include "engine/common/engine_error.h"
#include "engine/download/http_transfer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace korvel::engine {

namespace {
constexpr size_t kKeptEvents = 10000;
constexpr uint32_t kMaxWaitMs = 30000;
constexpr auto kProgressEventInterval = std::chrono::milliseconds(500);

// Wall clock time, for the timestamps in the job records. The spacing of progress events uses the
// steady clock, which clock adjustments cannot disturb.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The states that cancel refuses as already ended. They are not all dead ends: retry takes failed
// and cancelled jobs back to the queue.
bool isFinal(const std::string& state) {
    return state == "completed" || state == "failed" || state == "cancelled" || state == "removed";
}

// The failure kind of a transfer message, by its cause code and text.
std::string failureKind(const std::string& message) {
    // Matches at position 0 only. The codes are tested this way before the looser searches for
    // words anywhere in the text, so a message with a code is classed by it even when it also
    // contains "Timeout".
    auto starts = [&](const char* prefix) { return message.rfind(prefix, 0) == 0; };
    auto has = [&](const char* part) { return message.find(part) != std::string::npos; };
    if (starts("HTTP_401") || starts("HTTP_407")) {
        return "authenticationRequired";
    }
    if (starts("HTTP_403")) {
        return "accessDenied";
    }
    if (starts("HTTP_404") || starts("HTTP_410")) {
        return "sourceNotFound";
    }
    if (starts("HTTP_416") || starts("RANGE_")) {
        return "rangeNotSatisfiable";
    }
    if (starts("HTTP_429")) {
        return "rateLimited";
    }
    if (starts("HTTP_5")) {
        return "serverError";
    }
    if (starts("DISK_FULL")) {
        return "diskFull";
    }
    if (starts("OUTPUT_OPEN_FAILED")) {
        return has("No such file") ? "pathNotFound" : "permissionDenied";
    }
    if (has("Couldn't connect")) {
        return "connectionRefused";
    }
    if (has("Timeout")) {
        return "networkTimeout";
    }
    if (has("SSL")) {
        return "sslError";
    }
    if (has("resolve")) {
        return "networkOffline";
    }
    return "unknown";
}
} // namespace

// Held by shared_ptr, so the map and a running thread can both keep it. control is atomic because
// the transfer is handed it while running without the lock. transferring tells whether a thread
// still works on the job, which state alone does not: a paused job may have a thread that is still
// stopping.
struct DownloadDaemon::Job {
    DaemonJob data;
    std::atomic<int> control{static_cast<int>(TransferControl::run)};
    bool transferring = false;
    std::chrono::steady_clock::time_point lastProgressEvent{};
};

DownloadDaemon::DownloadDaemon(uint32_t maxConcurrent)
    : m_maxConcurrent(maxConcurrent) {}

DownloadDaemon::~DownloadDaemon() {
    shutdown();
}

void DownloadDaemon::eventLocked(const Job& job, const std::string& kind) {
    m_events.push_back({++m_sequence, job.data.jobId, kind, job.data.revision, job.data.transferredBytes,
                        job.data.totalBytes});
    // Drops the oldest events first. A watcher that fell behind the kept ones learns it from
    // eventsTruncated.
    while (m_events.size() > kKeptEvents) {
        m_events.pop_front();
    }
    m_changed.notify_all();
}

// Each state change raises the revision, so a command that was based on the earlier state fails
// its revision check.
void DownloadDaemon::changeLocked(Job& job, const std::string& state) {
    job.data.state = state;
    ++job.data.revision;
    job.data.updatedAtMs = nowMs();
    eventLocked(job, "state");
}

DownloadDaemon::Job& DownloadDaemon::jobLocked(const std::string& jobId) {
    const auto it = m_jobs.find(jobId);
    if (it == m_jobs.end()) {
        throw EngineError("jobNotFound: " + jobId);
    }
    return *it->second;
}

DaemonCreateResult DownloadDaemon::create(const std::string& commandId,
                                          const std::optional<std::string>& browserIntentId,
                                          const std::string& url, const std::string& targetPath) {
    if (url.empty() || targetPath.empty()) {
        throw EngineError("invalidJob: a job needs a URL and a target path");
    }
    std::lock_guard lock(m_mutex);
    // Makes create repeatable: a commandId seen before returns its existing job with false and
    // starts nothing, even if the URL or target differs this time.
    for (const auto& [id, job] : m_jobs) {
        if (job->data.commandId == commandId) {
            return {job->data, false};
        }
    }
    auto job = std::make_shared<Job>();
    job->data.jobId = "job-" + std::to_string(m_nextJob++);
    job->data.commandId = commandId;
    job->data.browserIntentId = browserIntentId;
    job->data.url = url;
    job->data.targetPath = targetPath;
    job->data.state = "queued";
    job->data.createdAtMs = job->data.updatedAtMs = nowMs();
    m_jobs[job->data.jobId] = job;
    m_order.push_back(job->data.jobId);
    eventLocked(*job, "state");
    scheduleLocked();
    // Scheduling has already run, so the returned copy may say "transferring" instead of "queued".
    return {job->data, true};
}

DaemonCommandResult DownloadDaemon::command(DaemonVerb verb, const std::string& commandId,
                                            const std::string& jobId, int64_t expectedRevision,
                                            uint32_t priority) {
    std::lock_guard lock(m_mutex);
    // A repeated command gets its first result back with applied set to false. This comes before
    // the revision check, because the first run has usually raised the revision and the repeat
    // would be refused. Commands that throw are not recorded and can be sent again under the same
    // id.
    if (const auto done = m_appliedCommands.find(commandId); done != m_appliedCommands.end()) {
        auto again = done->second;
        again.applied = false;
        return again;
    }
    Job& job = jobLocked(jobId);
    if (job.data.revision != expectedRevision) {
        throw EngineError("revisionConflict: job " + jobId + " is at revision " +
                          std::to_string(job.data.revision) + ", not " + std::to_string(expectedRevision));
    }
    const std::string state = job.data.state;
    auto refuse = [&](const char* verbName) {
        throw EngineError("invalidTransition: cannot " + std::string(verbName) + " a job that is " + state);
    };
    switch (verb) {
    case DaemonVerb::cancel:
        if (isFinal(state) || state == "cancelling") {
            refuse("cancel");
        }
        // With a thread at work, only the request is made here; transfer() writes "cancelled" once
        // the download has returned. Without one, nobody else would finish the job, so it is done
        // at once.
        if (job.transferring) {
            job.control = static_cast<int>(TransferControl::cancel);
            changeLocked(job, "cancelling");
        } else {
            changeLocked(job, "cancelled");
        }
        break;
    case DaemonVerb::pause:
        if (state != "queued" && state != "transferring" && state != "waitingForNetwork") {
            refuse("pause");
        }
        // The state becomes "paused" at once, though the thread may still be stopping. transfer()
        // has no branch for "paused" and so leaves it alone.
        if (job.transferring) {
            job.control = static_cast<int>(TransferControl::pause);
        }
        changeLocked(job, "paused");
        break;
    case DaemonVerb::resume:
        if (state != "paused") {
            refuse("resume");
        }
        // A job resumed before its old thread has ended waits as "queued" until transfer() clears
        // the transferring flag and schedules again.
        changeLocked(job, "queued");
        break;
    case DaemonVerb::retry:
        if (state != "failed" && state != "cancelled") {
            refuse("retry");
        }
        job.data.error.reset();
        changeLocked(job, "queued");
        break;
    case DaemonVerb::remove:
        if (state == "removed" || state == "removing") {
            refuse("remove");
        }
        // The partial file of a running job is deleted by transfer(), after the download has
        // stopped using it.
        if (job.transferring) {
            job.control = static_cast<int>(TransferControl::cancel);
            changeLocked(job, "removing");
        } else {
            ::unlink((job.data.targetPath + ".part").c_str());
            changeLocked(job, "removed");
        }
        break;
    case DaemonVerb::setPriority:
        // The state stays as it is, so the revision and event are handled here instead of by
        // changeLocked(). A running job is not displaced; the priority counts when the next slot
        // is filled.
        job.data.priority = static_cast<int32_t>(priority);
        ++job.data.revision;
        job.data.updatedAtMs = nowMs();
        eventLocked(job, "state");
        break;
    }
    // Runs before the result is built, so the caller gets the latest revision. An idle job paused
    // at revision 3 goes to 4 as "queued" and, with a slot free, to 5 as "transferring"; 5 is what
    // the next command must expect.
    scheduleLocked();
    DaemonCommandResult result{commandId, jobId, job.data.state, job.data.revision, true};
    m_appliedCommands[commandId] = result;
    return result;
}

void DownloadDaemon::scheduleLocked() {
    while (!m_shuttingDown && m_running < m_maxConcurrent) {
        std::shared_ptr<Job> next;
        for (const auto& id : m_order) {
            const auto& job = m_jobs[id];
            // The strict comparison keeps the earliest created job among equals: of priorities 0,
            // 5 and 5 the second is taken. The transferring test prevents two threads from writing
            // the same partial file.
            if (job->data.state == "queued" && !job->transferring &&
                (!next || job->data.priority > next->data.priority)) {
                next = job;
            }
        }
        if (!next) {
            return;
        }
        next->transferring = true;
        // Clears a pause or cancel request left from the previous run, which would otherwise stop
        // the new one.
        next->control = static_cast<int>(TransferControl::run);
        changeLocked(*next, "transferring");
        ++m_running;
        // Counted before the thread starts, so shutdown() also waits for one that has not begun to
        // run.
        ++m_threads;
        std::thread([this, next] { transfer(next); }).detach();
    }
}

void DownloadDaemon::transfer(std::shared_ptr<Job> job) {
    TransferRequest request;
    {
        std::lock_guard lock(m_mutex);
        request.url = job->data.url;
        request.outputPath = job->data.targetPath + ".part";
    }
    struct stat st {};
    // What an earlier run left is continued: a partial file of 1000 bytes gives a resume offset of
    // 1000.
    if (::stat(request.outputPath.c_str(), &st) == 0) {
        request.resumeOffset = static_cast<uint64_t>(st.st_size);
    }
    // m_mutex must be free during this call, because the progress callback locks it and it is not
    // recursive. Byte counts are stored on every report, but events are spaced out so that
    // progress does not crowd state changes out of the kept list.
    auto outcome = runTransfer(request, job->control, [this, &job](uint64_t done, uint64_t total) {
        std::lock_guard lock(m_mutex);
        job->data.transferredBytes = done;
        job->data.totalBytes = total;
        const auto now = std::chrono::steady_clock::now();
        if (now - job->lastProgressEvent >= kProgressEventInterval) {
            job->lastProgressEvent = now;
            job->data.updatedAtMs = nowMs();
            eventLocked(*job, "progress");
        }
    });
    std::lock_guard lock(m_mutex);
    job->transferring = false;
    --m_running;
    --m_threads;
    auto& data = job->data;
    // The state may have changed during the download and decides before the outcome does: a job
    // being cancelled ends as cancelled even if its last byte arrived. "paused" and "queued" match
    // no branch and stand.
    if (data.state == "cancelling") {
        changeLocked(*job, "cancelled");
    } else if (data.state == "removing") {
        ::unlink(request.outputPath.c_str());
        changeLocked(*job, "removed");
    } else if (data.state == "transferring") {
        if (outcome.end == TransferOutcome::End::completed) {
            changeLocked(*job, "finalizing");
            // link() refuses an existing target, so a file already there is
            // never replaced.
            if (::link(request.outputPath.c_str(), data.targetPath.c_str()) == 0) {
                ::unlink(request.outputPath.c_str());
                data.transferredBytes = outcome.downloadedBytes;
                data.totalBytes = outcome.totalBytes;
                changeLocked(*job, "completed");
            } else {
                // errno still belongs to the failed link(), so it is read before any other call.
                // The partial file is left in place.
                data.error = errno == EEXIST ? "targetExists"
                                             : (errno == ENOENT ? "pathNotFound" : "permissionDenied");
                changeLocked(*job, "failed");
            }
        } else {
            data.error = failureKind(outcome.message);
            changeLocked(*job, "failed");
        }
    }
    scheduleLocked();
    // shutdown() waits on this condition for the thread count, and a job that ends as paused
    // raises no event to wake it.
    m_changed.notify_all();
}

DaemonSnapshot DownloadDaemon::watch(int64_t afterSequence, uint32_t waitMs) {
    std::unique_lock lock(m_mutex);
    const auto wait = std::chrono::milliseconds(std::min(waitMs, kMaxWaitMs));
    // Returns at once if newer events exist. On a timeout the caller still gets all jobs, just
    // with no events.
    m_changed.wait_for(lock, wait, [&] { return m_shuttingDown || m_sequence > afterSequence; });
    DaemonSnapshot snapshot;
    for (const auto& id : m_order) {
        snapshot.jobs.push_back(m_jobs[id]->data);
    }
    for (const auto& event : m_events) {
        if (event.sequence > afterSequence) {
            snapshot.events.push_back(event);
        }
    }
    // True when the first kept event is not the next one due. With 5 as the oldest, a caller at 3
    // has missed event 4; a caller at 4 has missed nothing.
    snapshot.eventsTruncated = !m_events.empty() && m_events.front().sequence > afterSequence + 1;
    snapshot.lastSequence = std::max(m_sequence, afterSequence);
    return snapshot;
}

void DownloadDaemon::shutdown() {
    std::unique_lock lock(m_mutex);
    // Set under the lock before anything else, so a transfer that ends from now on starts no
    // successor.
    m_shuttingDown = true;
    for (auto& [id, job] : m_jobs) {
        job->control = static_cast<int>(TransferControl::pause);
    }
    m_changed.notify_all();
    // Waiting releases the mutex, which the ending transfers need. The threads are detached and
    // use this object, so it must not go away before the count is zero. A later call, such as the
    // destructor's, finds zero and returns.
    m_changed.wait(lock, [this] { return m_threads == 0; });
}

} // namespace korvel::engine
