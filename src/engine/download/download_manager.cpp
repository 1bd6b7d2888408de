/*
 * Runs downloads by id on a worker pool and tracks each one from queued to stopped. start and
 * resume both go through launch, which marks the entry active and posts run; run calls
 * runTransfer, then finish records the outcome and tells the waiting callbacks. m_mutex guards the
 * map and the pool pointer, each entry's own mutex guards its status, active flag and callbacks,
 * and where both are held m_mutex is taken first. pause and cancel work through the entry's atomic
 * control, which the transfer polls. init must come before start.
 */
#include "engine/download/download_manager.h"

#include "engine/common/engine_error.h"

#include <atomic>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace korvel::engine {

// Shared by the map and the posted task, so an entry erased by cleanup lives on until its transfer
// has ended. control and the two counters are atomic because the transfer uses them without taking
// the mutex.
struct DownloadManager::Entry {
    std::string id;
    TransferRequest request;
    std::atomic<int> control{static_cast<int>(TransferControl::run)};
    std::atomic<uint64_t> downloaded{0};
    std::atomic<uint64_t> total{0};
    std::mutex mutex;
    std::string status = "queued";
    bool active = false;
    std::vector<std::function<void(const DownloadStatus&)>> onStop;
};

// Going through JSON escapes quotes and line breaks: the message no "x" becomes failed("no
// \"x\"").
std::string failedStatus(const std::string& message) {
    return "failed(" + nlohmann::json(message).dump() + ")";
}

// Posted tasks hold a plain pointer to this manager, so the pool is stopped before the members go.
DownloadManager::~DownloadManager() {
    shutdown();
}

void DownloadManager::init(uint32_t maxConcurrent) {
    std::lock_guard lock(m_mutex);
    if (m_initialized) {
        throw AlreadyInitializedError("DownloadManager already initialized");
    }
    // Refused before m_initialized is set, so init can still be called again with a valid count.
    if (maxConcurrent == 0) {
        throw EngineError("DownloadManager needs at least one concurrent download");
    }
    m_initialized = true;
    m_pool = std::make_unique<WorkPool>(maxConcurrent);
}

std::shared_ptr<DownloadManager::Entry> DownloadManager::find(const std::string& id) {
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        throw EngineError("Download not found: " + id);
    }
    return it->second;
}

void DownloadManager::start(const std::string& id, TransferRequest request) {
    auto entry = std::make_shared<Entry>();
    entry->id = id;
    entry->request = std::move(request);
    // Progress counts from the bytes already on disk, even while the download waits in the queue.
    entry->downloaded = entry->request.resumeOffset;
    {
        std::lock_guard lock(m_mutex);
        if (!m_initialized) {
            throw EngineError("DownloadManager not initialized");
        }
        const auto it = m_entries.find(id);
        if (it != m_entries.end()) {
            // A stopped entry under the same id is replaced by the new one; only an active one
            // blocks the start.
            std::lock_guard entryLock(it->second->mutex);
            if (it->second->active) {
                throw EngineError("Download already running: " + id);
            }
        }
        m_entries[id] = entry;
    }
    launch(entry);
}

void DownloadManager::launch(const std::shared_ptr<Entry>& entry) {
    {
        std::lock_guard entryLock(entry->mutex);
        entry->active = true;
        entry->status = "queued";
    }
    WorkPool* pool = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // init sets m_pool once and nothing replaces it, so the pointer stays good after the lock
        // is released.
        pool = m_pool.get();
    }
    if (!pool->post([this, entry] { run(entry); })) {
        // Shut down: the download ends as it would have at its turn.
        TransferOutcome outcome;
        outcome.end = TransferOutcome::End::cancelled;
        outcome.downloadedBytes = entry->downloaded;
        finish(*entry, outcome);
    }
}

void DownloadManager::run(const std::shared_ptr<Entry>& entry) {
    TransferOutcome outcome;
    // The control may have changed while the task was queued. A download paused in the queue ends
    // as paused without contacting the server.
    if (entry->control.load() == static_cast<int>(TransferControl::run) && !m_shuttingDown) {
        {
            std::lock_guard entryLock(entry->mutex);
            entry->status = "downloading";
        }
        outcome = runTransfer(entry->request, entry->control, [&entry](uint64_t done, uint64_t total) {
            entry->downloaded.store(done, std::memory_order_relaxed);
            entry->total.store(total, std::memory_order_relaxed);
        });
    } else {
        outcome.end = entry->control.load() == static_cast<int>(TransferControl::pause)
                          ? TransferOutcome::End::paused
                          : TransferOutcome::End::cancelled;
        outcome.downloadedBytes = entry->downloaded;
    }
    finish(*entry, outcome);
}

void DownloadManager::finish(Entry& entry, const TransferOutcome& outcome) {
    std::unique_lock entryLock(entry.mutex);
    entry.downloaded = outcome.downloadedBytes;
    // A total of 0 means unknown and must not wipe an earlier figure: a download paused at 400 of
    // 1000, resumed and paused again while queued, still shows 1000.
    if (outcome.totalBytes > 0) {
        entry.total = outcome.totalBytes;
    }
    switch (outcome.end) {
    case TransferOutcome::End::completed:
        entry.status = "completed";
        break;
    case TransferOutcome::End::paused:
        entry.status = "paused";
        break;
    case TransferOutcome::End::cancelled:
        entry.status = "cancelled";
        break;
    case TransferOutcome::End::failed:
        entry.status = failedStatus(outcome.message);
        break;
    }
    entry.active = false;
    const DownloadStatus stopped{entry.id, entry.downloaded.load(), entry.total.load(), entry.status};
    std::vector<std::function<void(const DownloadStatus&)>> onStop;
    // The callbacks are taken out under the lock and called after it is released, so each runs
    // once and may itself call progress or whenStopped for this id without deadlocking.
    onStop.swap(entry.onStop);
    entryLock.unlock();
    for (const auto& notify : onStop) {
        notify(stopped);
    }
}

DownloadStatus DownloadManager::progress(const std::string& id) {
    const auto entry = find(id);
    std::lock_guard lock(entry->mutex);
    return {id, entry->downloaded.load(), entry->total.load(), entry->status};
}

void DownloadManager::whenStopped(const std::string& id, std::function<void(const DownloadStatus&)> onStop) {
    const auto entry = find(id);
    DownloadStatus now;
    {
        std::lock_guard lock(entry->mutex);
        // finish clears active and takes the list under this same lock, so a callback is either
        // queued in time or called below with the final status, never lost.
        if (entry->active) {
            entry->onStop.push_back(std::move(onStop));
            return;
        }
        now = {id, entry->downloaded.load(), entry->total.load(), entry->status};
    }
    onStop(now);
}

void DownloadManager::pause(const std::string& id) {
    const auto entry = find(id);
    std::lock_guard lock(entry->mutex);
    // Only a request: the status stays "downloading" until the transfer notices the control and
    // finish runs.
    if (entry->active) {
        entry->control = static_cast<int>(TransferControl::pause);
    }
}

void DownloadManager::resume(const std::string& id) {
    const auto entry = find(id);
    {
        std::lock_guard lock(entry->mutex);
        if (entry->active) {
            // A pause that has not landed yet is simply withdrawn.
            int expected = static_cast<int>(TransferControl::pause);
            // The exchange succeeds only from pause, so a cancel already requested is not
            // overwritten.
            entry->control.compare_exchange_strong(expected, static_cast<int>(TransferControl::run));
            return;
        }
        if (entry->status != "paused") {
            throw EngineError("Download is not paused: " + id);
        }
        struct stat st {};
        // The size on disk decides where to continue, not the counter; a missing file gives 0 and
        // so a full download.
        entry->request.resumeOffset =
            ::stat(entry->request.outputPath.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
        // The control still holds pause from the last stop; left so, run would end the download as
        // paused again at once.
        entry->control = static_cast<int>(TransferControl::run);
    }
    launch(entry);
}

void DownloadManager::cancel(const std::string& id) {
    const auto entry = find(id);
    std::lock_guard lock(entry->mutex);
    entry->control = static_cast<int>(TransferControl::cancel);
    // A paused download has no transfer to notice the control, so its status changes here.
    // Completed and failed ones keep theirs.
    if (!entry->active && entry->status == "paused") {
        entry->status = "cancelled";
    }
}

void DownloadManager::cleanup(const std::string& id) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(id);
        if (it == m_entries.end()) {
            return;
        }
        entry = it->second;
        m_entries.erase(it);
    }
    // A running transfer holds its own reference to the entry and still calls its callbacks when
    // it stops.
    entry->control = static_cast<int>(TransferControl::cancel);
}

void DownloadManager::shutdown() {
    WorkPool* pool = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_shuttingDown = true;
        for (auto& [id, entry] : m_entries) {
            entry->control = static_cast<int>(TransferControl::cancel);
        }
        pool = m_pool.get();
    }
    // Queued downloads end at once as cancelled; running ones stop at their next check.
    if (pool) {
        // Called without m_mutex, so callbacks that fire meanwhile can still look up downloads.
        pool->shutdown();
    }
}

} // namespace korvel::engine
