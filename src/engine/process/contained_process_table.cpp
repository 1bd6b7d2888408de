/*
 * Runs each attempt's child process behind an entry that a reader thread fills and callers drain
 * by polling. The table mutex guards only the map from id to entry, while each entry's own mutex
 * guards its buffer, flags and end callbacks, so slow work on one attempt does not hold up the
 * others. The reader queues output first, then waits for the child, then marks the entry finished
 * and runs the callbacks. Teardown takes an entry out of the map, ends its tree and joins the
 * reader before the entry can be destroyed.
 */
#include "engine/process/contained_process_table.h"

#include "engine/common/engine_error.h"

namespace korvel::engine {

// Shared by the reader thread and the callers. `mutex` guards the buffer, the flags, the exit code
// and `onEnd`; `child` and `reader` are set once by `start`.
struct ContainedProcessTable::Entry {
    std::unique_ptr<ChildProcess> child;
    std::thread reader;
    std::mutex mutex;
    std::deque<ContainedLine> lines;
    // Sum of the text sizes now in `lines`. It must change together with the queue, because the
    // byte limit is checked against it.
    size_t bufferedBytes = 0;
    // Lines refused since the last poll, not since the start: `poll` sets it back to zero.
    uint64_t dropped = 0;
    bool finished = false;
    bool paused = false;
    std::optional<int32_t> exitCode;
    std::vector<std::function<void()>> onEnd;
};

ContainedProcessTable::ContainedProcessTable(std::string supervisor, size_t lineCapacity, size_t byteCapacity)
    : m_supervisor(std::move(supervisor))
    , m_lineCapacity(lineCapacity)
    , m_byteCapacity(byteCapacity) {}

ContainedProcessTable::~ContainedProcessTable() {
    shutdown();
}

uint32_t ContainedProcessTable::start(const std::string& attemptId, SpawnRequest request) {
    request.supervisor = m_supervisor;
    auto entry = std::make_shared<Entry>();
    {
        // The id is reserved before the child is spawned, so two starts with the same id cannot
        // both succeed. The lock is let go before the spawn, which leaves the other attempts
        // usable meanwhile.
        std::lock_guard lock(m_mutex);
        if (m_entries.count(attemptId)) {
            throw EngineError("contained_process_attempt_in_use: " + attemptId);
        }
        m_entries[attemptId] = entry;
    }
    try {
        entry->child = std::make_unique<ChildProcess>(request);
    } catch (const EngineError& error) {
        // Taking the reservation back lets the same id be started again after a failed spawn.
        std::lock_guard lock(m_mutex);
        m_entries.erase(attemptId);
        auto causes = error.causes();
        // The caught message goes in front of its own causes, so the new error lists them from the
        // outermost to the innermost.
        causes.insert(causes.begin(), error.message());
        throw EngineError("contained_process_spawn_failed: " + request.executable, causes);
    }
    const size_t lineCapacity = m_lineCapacity;
    const size_t byteCapacity = m_byteCapacity;
    // The thread borrows the entry and does not own it. That holds because `release` joins the
    // thread while it still has a reference to the entry.
    Entry* raw = entry.get();
    entry->reader = std::thread([raw, lineCapacity, byteCapacity] {
        pumpLines(*raw->child, [raw, lineCapacity, byteCapacity](OutputStream stream, std::string&& text) {
            std::lock_guard lock(raw->mutex);
            // Both limits apply to the buffer as it would be with this line. With a byte limit of
            // 10 and 8 bytes held, a 3-byte line is dropped and a later 2-byte line still fits, so
            // a gap can lie between two kept lines.
            if (raw->lines.size() >= lineCapacity || raw->bufferedBytes + text.size() > byteCapacity) {
                ++raw->dropped;
            } else {
                raw->bufferedBytes += text.size();
                raw->lines.push_back({stream, std::move(text)});
            }
        });
        // The pump has returned by now, so every kept line is in the queue before `finished` is
        // set. `poll` relies on this order.
        const auto code = raw->child->wait();
        std::vector<std::function<void()>> onEnd;
        {
            std::lock_guard lock(raw->mutex);
            raw->exitCode = code;
            raw->finished = true;
            raw->paused = false;
            // Taking the callbacks under the same lock that sets `finished` means `whenEnded`
            // either adds to this list in time or sees the flag and calls directly. No callback is
            // lost or run twice.
            onEnd.swap(raw->onEnd);
        }
        // The callbacks run without the entry's lock, so one of them may poll this attempt without
        // deadlock.
        for (const auto& notify : onEnd) {
            notify();
        }
    });
    return static_cast<uint32_t>(entry->child->pid());
}

std::shared_ptr<ContainedProcessTable::Entry> ContainedProcessTable::find(const std::string& attemptId) {
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(attemptId);
    return it == m_entries.end() ? nullptr : it->second;
}

ContainedPoll ContainedProcessTable::poll(const std::string& attemptId, uint32_t maxLines) {
    const auto entry = find(attemptId);
    if (!entry) {
        throw EngineError("contained_process_unknown_attempt: " + attemptId);
    }
    ContainedPoll out;
    std::lock_guard lock(entry->mutex);
    // With 5 lines queued and `maxLines` 3, the first poll hands out 3 and the second the other 2.
    // Only the second can report the end.
    const size_t n = std::min<size_t>(maxLines, entry->lines.size());
    out.lines.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        entry->bufferedBytes -= entry->lines.front().text.size();
        out.lines.push_back(std::move(entry->lines.front()));
        entry->lines.pop_front();
    }
    // The end is reported only once every line has been handed out.
    out.finished = entry->finished && entry->lines.empty();
    out.paused = entry->paused;
    // The exit code is held back together with `finished`, so a caller never sees it while lines
    // are still queued.
    out.exitCode = out.finished ? entry->exitCode : std::nullopt;
    out.droppedLineCount = entry->dropped;
    entry->dropped = 0;
    return out;
}

void ContainedProcessTable::whenEnded(const std::string& attemptId, std::function<void()> onEnd) {
    const auto entry = find(attemptId);
    if (!entry) {
        throw EngineError("contained_process_unknown_attempt: " + attemptId);
    }
    {
        std::lock_guard lock(entry->mutex);
        if (!entry->finished) {
            entry->onEnd.push_back(std::move(onEnd));
            return;
        }
    }
    // Reached only when the tree has already ended. The call runs on the caller's thread, after
    // the lock is released.
    onEnd();
}

bool ContainedProcessTable::pause(const std::string& attemptId) {
    const auto entry = find(attemptId);
    if (!entry) {
        return false;
    }
    std::lock_guard lock(entry->mutex);
    if (entry->finished || !entry->child->pauseTree()) {
        return false;
    }
    // The flag changes only after the tree was really paused, so polls do not report a pause that
    // failed.
    entry->paused = true;
    return true;
}

bool ContainedProcessTable::resume(const std::string& attemptId) {
    const auto entry = find(attemptId);
    if (!entry) {
        return false;
    }
    std::lock_guard lock(entry->mutex);
    if (entry->finished || !entry->child->resumeTree()) {
        return false;
    }
    entry->paused = false;
    return true;
}

bool ContainedProcessTable::cancel(const std::string& attemptId) {
    const auto entry = find(attemptId);
    if (!entry) {
        return false;
    }
    std::lock_guard lock(entry->mutex);
    // An attempt that has already finished still answers true; false means only that the id is
    // unknown.
    if (!entry->finished) {
        entry->child->endTree();
    }
    return true;
}

void ContainedProcessTable::release(const std::shared_ptr<Entry>& entry) {
    // Whatever the tree left running goes with it; the reader ends once the
    // supervisor has reaped the last of the tree.
    entry->child->endTree();
    if (entry->reader.joinable()) {
        entry->reader.join();
    }
}

bool ContainedProcessTable::cleanup(const std::string& attemptId) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(attemptId);
        if (it == m_entries.end()) {
            return false;
        }
        entry = it->second;
        // The entry leaves the map under the lock, but the join happens outside it, as it may take
        // a while. A second cleanup of the same id finds nothing and returns false.
        m_entries.erase(it);
    }
    release(entry);
    return true;
}

void ContainedProcessTable::shutdown() {
    std::map<std::string, std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(m_mutex);
        // The swap empties the table in one step, so a repeated call, such as the destructor's
        // after an explicit shutdown, has no entries left to end.
        entries.swap(m_entries);
    }
    // Every tree is told to end before any is waited for, so they end
    // side by side.
    for (auto& [id, entry] : entries) {
        entry->child->endTree();
    }
    for (auto& [id, entry] : entries) {
        release(entry);
    }
}

} // namespace korvel::engine
