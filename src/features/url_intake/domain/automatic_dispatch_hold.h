#pragma once

#include <memory>

namespace korvel {

class DownloadsNotifier;

// Holds the downloads queue's automatic dispatch from construction until
// release or destruction, whichever comes first, so an early return or an
// error never leaves the queue held.
class AutomaticDispatchHold final {
public:
    // No notifier holds nothing.
    explicit AutomaticDispatchHold(std::shared_ptr<DownloadsNotifier> downloads);
    ~AutomaticDispatchHold();
    AutomaticDispatchHold(const AutomaticDispatchHold&) = delete;
    AutomaticDispatchHold& operator=(const AutomaticDispatchHold&) = delete;

    void release();

private:
    std::shared_ptr<DownloadsNotifier> m_downloads;
};

} // namespace korvel
