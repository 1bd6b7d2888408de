#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvel::engine {

struct DaemonJob {
    std::string jobId;
    std::string commandId;
    std::optional<std::string> browserIntentId;
    std::string url;
    std::string targetPath;
    std::string state;
    int64_t revision = 1;
    int32_t priority = 50;
    uint64_t transferredBytes = 0;
    uint64_t totalBytes = 0;
    std::optional<std::string> error;
    int64_t createdAtMs = 0;
    int64_t updatedAtMs = 0;
};

struct DaemonEvent {
    int64_t sequence = 0;
    std::string jobId;
    // "state" for a change of the job, "progress" for new figures.
    std::string kind;
    int64_t revision = 0;
    uint64_t transferredBytes = 0;
    uint64_t totalBytes = 0;
};

struct DaemonSnapshot {
    std::vector<DaemonJob> jobs;
    std::vector<DaemonEvent> events;
    int64_t lastSequence = 0;
    // Some events after the requested sequence were no longer kept.
    bool eventsTruncated = false;
};

struct DaemonCommandResult {
    std::string commandId;
    std::string jobId;
    std::string state;
    int64_t revision = 0;
    // False when the command id had already been applied and this is its
    // recorded answer.
    bool applied = true;
};

struct DaemonCreateResult {
    DaemonJob job;
    bool created = true;
};

enum class DaemonVerb { cancel, pause, resume, retry, remove, setPriority };

// Download jobs the daemon owns: each job has a revision that grows with
// every change and commands must name the current one ("revisionConflict"
// otherwise); every change is numbered in an event feed that watchers read
// with a long poll. Jobs transfer into "<target>.part" and are moved to the
// target (never over an existing file) when complete.
class DownloadDaemon final {
public:
    explicit DownloadDaemon(uint32_t maxConcurrent = 4);
    ~DownloadDaemon();

    DaemonCreateResult create(const std::string& commandId, const std::optional<std::string>& browserIntentId,
                              const std::string& url, const std::string& targetPath);
    DaemonCommandResult command(DaemonVerb verb, const std::string& commandId, const std::string& jobId,
                                int64_t expectedRevision, uint32_t priority = 0);
    // Answers at once when events after `afterSequence` exist, else waits up
    // to `waitMs` (at most 30 s) for one.
    DaemonSnapshot watch(int64_t afterSequence, uint32_t waitMs);
    void shutdown();

private:
    struct Job;
    void changeLocked(Job& job, const std::string& state);
    void eventLocked(const Job& job, const std::string& kind);
    void scheduleLocked();
    void transfer(std::shared_ptr<Job> job);
    Job& jobLocked(const std::string& jobId);

    const uint32_t m_maxConcurrent;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::shared_ptr<Job>> m_jobs;
    std::vector<std::string> m_order;
    std::map<std::string, DaemonCommandResult> m_appliedCommands;
    std::deque<DaemonEvent> m_events;
    int64_t m_sequence = 0;
    uint32_t m_running = 0;
    uint32_t m_threads = 0;
    uint64_t m_nextJob = 1;
    bool m_shuttingDown = false;
};

} // namespace korvel::engine
