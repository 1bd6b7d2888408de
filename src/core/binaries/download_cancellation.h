#pragma once

#include <functional>

namespace korvel {

// Handed to a tool download by the one who listens to it. Cancelling aborts
// the transfer in flight; the download then stops at its next event without
// sending any further one and leaves the installed tool as it was.
class DownloadCancellation final {
public:
    void cancel() {
        if (m_cancelled)
            return;
        m_cancelled = true;
        if (auto action = std::exchange(m_onCancel, {}))
            action();
    }
    bool isCancelled() const { return m_cancelled; }
    // Runs on cancel; each transfer replaces the previous one's action.
    void setOnCancel(std::function<void()> action) { m_onCancel = std::move(action); }

private:
    bool m_cancelled = false;
    std::function<void()> m_onCancel;
};

} // namespace korvel
