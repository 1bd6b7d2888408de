#pragma once

#include "engine/common/work_pool.h"
#include "engine/download/http_transfer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace korvel::engine {

struct DownloadStatus {
    std::string id;
    uint64_t downloadedBytes = 0;
    uint64_t totalBytes = 0;
    // "queued", "downloading", "paused", "completed", "cancelled", or
    // "failed(<JSON string of the message>)".
    std::string status;
};

// Direct downloads by id on a pool of `maxConcurrent` threads: at most that
// many transfer at once and the rest wait, without a thread, in start order.
class DownloadManager final {
public:
    DownloadManager() = default;
    ~DownloadManager();

    // Throws AlreadyInitializedError("DownloadManager already initialized") on a second call.
    void init(uint32_t maxConcurrent);
    // Throws when not initialised or when the id is still active.
    void start(const std::string& id, TransferRequest request);
    DownloadStatus progress(const std::string& id);
    // Calls `onStop` with the status once the transfer has stopped (completed,
    // failed, paused or cancelled): at once when it is not running, otherwise
    // from the transfer's thread as it stops. Throws for an unknown id.
    void whenStopped(const std::string& id, std::function<void(const DownloadStatus&)> onStop);
    void pause(const std::string& id);
    // Continues a paused download from the bytes already in its file.
    void resume(const std::string& id);
    void cancel(const std::string& id);
    // Forgets the download (cancelling it first when it still runs).
    void cleanup(const std::string& id);
    // Cancels everything and waits for the transfers to stop.
    void shutdown();

private:
    struct Entry;
    std::shared_ptr<Entry> find(const std::string& id);
    void launch(const std::shared_ptr<Entry>& entry);
    void run(const std::shared_ptr<Entry>& entry);

    void finish(Entry& entry, const TransferOutcome& outcome);

    std::mutex m_mutex;
    bool m_initialized = false;
    std::atomic<bool> m_shuttingDown = false;
    std::unique_ptr<WorkPool> m_pool;
    std::map<std::string, std::shared_ptr<Entry>> m_entries;
};

// The failure status text: "failed(" + the message as a JSON string + ")".
std::string failedStatus(const std::string& message);

} // namespace korvel::engine
