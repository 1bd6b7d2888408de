#pragma once

#include "engine/process/child_process.h"
#include "engine/process/output_pump.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvel::engine {

struct ContainedLine {
    OutputStream stream;
    std::string text;
};

struct ContainedPoll {
    std::vector<ContainedLine> lines;
    bool finished = false;
    bool paused = false;
    std::optional<int32_t> exitCode;
    uint64_t droppedLineCount = 0;
};

// The engine's contained children by attempt id: each program runs under the
// supervisor program, which keeps every descendant inside its tree, with a
// reader thread that keeps a bounded buffer of output lines (bounded in lines
// and in bytes; lines beyond it are counted, not kept, and the child is never
// blocked by a full pipe).
// Pause, resume and cancel reach every process of the tree, also those that
// started their own session or process group.
class ContainedProcessTable final {
public:
    // `supervisor`: path of the supervisor program (tree_supervisor.h).
    explicit ContainedProcessTable(std::string supervisor, size_t lineCapacity = 16384,
                                   size_t byteCapacity = size_t(64) << 20);
    ~ContainedProcessTable();

    // Throws EngineError when the id is in use or the child cannot start.
    uint32_t start(const std::string& attemptId, SpawnRequest request);
    // Throws EngineError for an unknown id.
    ContainedPoll poll(const std::string& attemptId, uint32_t maxLines);
    // Calls `onEnd` once the whole tree has ended and its pipes have closed:
    // at once when that has happened, otherwise from the reader thread as it
    // happens. Throws EngineError for an unknown id.
    void whenEnded(const std::string& attemptId, std::function<void()> onEnd);
    bool pause(const std::string& attemptId);
    bool resume(const std::string& attemptId);
    // Ends the whole tree; a later poll reports finished.
    bool cancel(const std::string& attemptId);
    // Ends what is left of the tree and forgets the attempt.
    bool cleanup(const std::string& attemptId);
    // Ends and reaps every tree (engine shutdown).
    void shutdown();

private:
    struct Entry;
    std::shared_ptr<Entry> find(const std::string& attemptId);
    static void release(const std::shared_ptr<Entry>& entry);

    const std::string m_supervisor;
    const size_t m_lineCapacity;
    const size_t m_byteCapacity;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Entry>> m_entries;
};

} // namespace korvel::engine
