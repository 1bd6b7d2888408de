/*
 * Hands progress events from a producing run to a consumer coroutine through a queue. next()
 * drains the queue before it reports the stored error or the end, so events pushed before close()
 * are still delivered. Waiting calls hold a shared pointer to the stream, which must therefore be
 * owned by one.
 */
#include "features/ytdlp/data/ytdlp/ytdlp_event_stream.h"

#include <QTimer>

namespace korvel {

QCoro::Task<std::optional<YtDlpProgressEvent>> YtDlpEventStream::next() {
    const auto self = shared_from_this();
    while (m_pending.empty() && !m_closed) {
        co_await Awaiter{*this};
    }
    if (!m_pending.empty()) {
        auto event = std::move(m_pending.front());
        m_pending.pop_front();
        co_return event;
    }
    if (m_error) {
        std::rethrow_exception(m_error);
    }
    co_return std::nullopt;
}

QCoro::Task<> YtDlpEventStream::cancel() {
    const auto self = shared_from_this();
    if (!m_closed && !m_cancelRequested) {
        m_cancelRequested = true;
        if (auto onCancel = std::exchange(m_onCancel, nullptr)) {
            onCancel();
        }
    }
    while (!m_closed) {
        // With events queued the awaiter does not suspend, so the queue must be emptied each
        // round; otherwise this loop would spin without letting the producer close.
        co_await Awaiter{*this};
        m_pending.clear();
    }
}

void YtDlpEventStream::push(YtDlpProgressEvent event) {
    if (m_closed || m_terminalSeen) {
        return;
    }
    m_terminalSeen = isTerminal(event);
    m_pending.push_back(std::move(event));
    wakeWaiters();
}

void YtDlpEventStream::close(std::exception_ptr error) {
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_error = std::move(error);
    m_onCancel = nullptr;
    wakeWaiters();
}

void YtDlpEventStream::wakeWaiters() {
    // Resumed from the event loop, so a consumer never runs inside the producer's push.
    for (const auto handle : std::exchange(m_waiters, {})) {
        QTimer::singleShot(0, [handle] { handle.resume(); });
    }
}

} // namespace korvel
