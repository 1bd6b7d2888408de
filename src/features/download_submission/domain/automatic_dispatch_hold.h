#pragma once

#include <memory>

namespace korvel {

class DownloadQueue;

// Holds the downloads queue's automatic dispatch from construction until
// release or destruction, whichever comes first, so an early return or an
// error never leaves the queue held.
class AutomaticDispatchHold final {
public:
    // No queue holds nothing.
    explicit AutomaticDispatchHold(std::shared_ptr<DownloadQueue> queue);
    ~AutomaticDispatchHold();
    AutomaticDispatchHold(const AutomaticDispatchHold&) = delete;
    AutomaticDispatchHold& operator=(const AutomaticDispatchHold&) = delete;

    void release();

private:
    std::shared_ptr<DownloadQueue> m_queue;
};

} // namespace korvel
