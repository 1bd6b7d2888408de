#pragma once

#include "features/ytdlp/data/ytdlp/ytdlp_progress_event.h"

#include <QCoroTask>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// The events of one download attempt, for one consumer. The producing run
// pushes events and closes the stream; only the first terminal event is
// kept, so a consumer sees at most one per attempt. Lives on one event loop.
class YtDlpEventStream final : public std::enable_shared_from_this<YtDlpEventStream> {
public:
    // Consumer side.
    // The next event; none once the stream has closed; throws the error that
    // ended the stream.
    QCoro::Task<std::optional<YtDlpProgressEvent>> next();
    // Asks the producer to stop; completes when the stream has closed.
    QCoro::Task<> cancel();
    bool isClosed() const { return m_closed; }

    // Producer side.
    void push(YtDlpProgressEvent event);
    void close(std::exception_ptr error = nullptr);
    bool hasTerminalEvent() const { return m_terminalSeen; }
    // Called once when the consumer cancels before the stream closed.
    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }

private:
    struct Awaiter {
        YtDlpEventStream& stream;
        bool await_ready() const noexcept { return stream.m_closed || !stream.m_pending.empty(); }
        void await_suspend(std::coroutine_handle<> handle) { stream.m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    void wakeWaiters();

    std::deque<YtDlpProgressEvent> m_pending;
    std::vector<std::coroutine_handle<>> m_waiters;
    std::function<void()> m_onCancel;
    std::exception_ptr m_error;
    bool m_closed = false;
    bool m_terminalSeen = false;
    bool m_cancelRequested = false;
};

} // namespace korvel
