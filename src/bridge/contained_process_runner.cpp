#include "bridge/contained_process_runner.h"

#include "bridge/engine_exceptions.h"
#include "bridge/engine_lib_api.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"

#include <stdexcept>

namespace korvel::bridge {

ContainedProcessOutputOverflow::ContainedProcessOutputOverflow(int64_t droppedLineCount)
    : m_dropped(droppedLineCount)
    , m_what(toString().toStdString()) {}

QString ContainedProcessOutputOverflow::toString() const {
    return QStringLiteral("ContainedProcessOutputOverflow(droppedLineCount: %1)").arg(m_dropped);
}

ContainedProcessTimeout::ContainedProcessTimeout(QString attemptId)
    : m_what(QStringLiteral("TimeoutException: contained process %1 did not end in time")
                 .arg(attemptId)
                 .toStdString()) {}

ContainedProcessEvents::ContainedProcessEvents(std::shared_ptr<ContainedProcessHandle> handle)
    : m_handle(std::move(handle)) {}

QCoro::Task<std::optional<ContainedProcessEvent>> ContainedProcessEvents::next() {
    const auto handle = m_handle;
    co_return co_await handle->nextEvent();
}

QCoro::Task<> ContainedProcessEvents::cancel() {
    const auto handle = m_handle;
    co_await handle->cancelSubscription();
}

ContainedProcessHandle::ContainedProcessHandle(QString attemptId, BridgeContainedProcessGateway gateway,
                                               std::shared_ptr<TimerSource> timers, Microseconds pollInterval,
                                               Microseconds terminalTimeout)
    : m_attemptId(std::move(attemptId))
    , m_gateway(std::move(gateway))
    , m_timers(std::move(timers))
    , m_pollInterval(pollInterval)
    , m_terminalTimeout(terminalTimeout) {}

ContainedProcessEvents ContainedProcessHandle::events() {
    if (m_eventsClaimed) {
        throw BridgeStateException(QStringLiteral("contained_process_events_already_claimed"));
    }
    m_eventsClaimed = true;
    return ContainedProcessEvents(shared_from_this());
}

void ContainedProcessHandle::watchEnd() {
    if (m_watchingEnd)
        return;
    m_watchingEnd = true;
    m_background.push_back(std::make_shared<QCoro::Task<>>(awaitEnd()));
}

QCoro::Task<> ContainedProcessHandle::awaitEnd() {
    const auto self = shared_from_this();
    // A failed watch leaves the latch open: the polls then keep their interval.
    const Caught<void> watched = co_await caught(m_gateway.watchEnd(m_attemptId));
    if (watched.isSuccess())
        m_ended.complete();
}

QCoro::Task<> ContainedProcessHandle::untilNextPoll() {
    watchEnd();
    co_await m_ended.wait(*m_timers, m_pollInterval);
}

QCoro::Task<> ContainedProcessHandle::pollOnce() {
    const Lifetime life(this);
    if (m_polledOnce) {
        co_await untilNextPoll();
        if (!life)
            co_return;
    } else {
        watchEnd();
    }
    m_polledOnce = true;
    const auto poll = co_await m_gateway.poll(m_attemptId, ContainedProcessRunner::kPollLineLimit);
    if (!life)
        co_return;
    if (poll.droppedLineCount > 0) {
        throw ContainedProcessOutputOverflow(poll.droppedLineCount);
    }
    for (const auto& line : poll.lines) {
        m_pending.push_back(ContainedProcessOutput{line.stream, line.text});
    }
    if (poll.finished) {
        m_terminal = true;
        m_pending.push_back(ContainedProcessExit{poll.exitCode});
    }
}

QCoro::Task<std::optional<ContainedProcessEvent>> ContainedProcessHandle::nextEvent() {
    const auto self = shared_from_this();
    m_listening = true;
    while (true) {
        if (!m_pending.empty()) {
            auto event = std::move(m_pending.front());
            m_pending.pop_front();
            co_return event;
        }
        if (m_tornDown) {
            if (m_error) {
                const auto error = std::exchange(m_error, nullptr);
                std::rethrow_exception(error);
            }
            co_return std::nullopt;
        }
        const Caught<void> polled = co_await caught(pollOnce());
        if (polled.isFailure() || m_terminal) {
            // The lines and the exit of the last answer stay queued; the
            // error, if any, comes after them.
            co_await teardown(polled.exceptionOrNull());
        }
    }
}

QCoro::Task<> ContainedProcessHandle::cancelSubscription() {
    const auto self = shared_from_this();
    m_pending.clear();
    if (!m_tornDown) {
        co_await teardown(nullptr);
    }
    m_error = nullptr;
}

QCoro::Task<> ContainedProcessHandle::teardown(std::exception_ptr cause) {
    const auto self = shared_from_this();
    m_tornDown = true;
    const Caught<void> released = co_await caught(release());
    m_closed.complete();
    m_error = released.isFailure() ? released.exceptionOrNull() : cause;
}

QCoro::Task<> ContainedProcessHandle::release() {
    const Lifetime life(this);
    if (!m_terminal) {
        co_await m_gateway.cancel(m_attemptId);
        if (!life)
            co_return;
        co_await waitForTerminal();
        if (!life)
            co_return;
    }
    co_await m_gateway.cleanup(m_attemptId);
}

QCoro::Task<> ContainedProcessHandle::pollUntilFinished(std::shared_ptr<CompletionLatch> finished) {
    const auto self = shared_from_this();
    try {
        while (true) {
            const auto poll = co_await m_gateway.poll(m_attemptId, ContainedProcessRunner::kPollLineLimit);
            if (poll.finished) {
                m_terminal = true;
                finished->complete();
                co_return;
            }
            co_await untilNextPoll();
        }
    } catch (...) {
        // The bounded wait reports the failure as a time-out.
    }
}

QCoro::Task<> ContainedProcessHandle::waitForTerminal() {
    const Lifetime life(this);
    auto finished = std::make_shared<CompletionLatch>();
    // Not stopped by the bound: it keeps polling until the engine reports the end.
    m_background.push_back(std::make_shared<QCoro::Task<>>(pollUntilFinished(finished)));
    const bool ended = co_await finished->wait(*m_timers, m_terminalTimeout);
    if (!life)
        co_return;
    if (!ended) {
        throw ContainedProcessTimeout(m_attemptId);
    }
}

QCoro::Task<bool> ContainedProcessHandle::pause() {
    const auto self = shared_from_this();
    if (!m_eventsClaimed || m_terminal || m_paused) {
        co_return false;
    }
    const bool accepted = co_await m_gateway.api().containedProcessPause(m_attemptId);
    if (accepted) {
        m_paused = true;
    }
    co_return accepted;
}

QCoro::Task<bool> ContainedProcessHandle::resume() {
    const auto self = shared_from_this();
    if (!m_eventsClaimed || m_terminal || !m_paused) {
        co_return false;
    }
    const bool accepted = co_await m_gateway.api().containedProcessResume(m_attemptId);
    if (accepted) {
        m_paused = false;
    }
    co_return accepted;
}

QCoro::Task<bool> ContainedProcessHandle::cancelAndWait(std::function<void()> onCancelAccepted) {
    const auto self = shared_from_this();
    const bool accepted = co_await m_gateway.cancel(m_attemptId);
    if (!accepted) {
        co_return false;
    }
    if (onCancelAccepted) {
        onCancelAccepted();
    }
    if (m_eventsClaimed) {
        const bool closed = co_await m_closed.wait(*m_timers, m_terminalTimeout);
        if (!closed) {
            appLogger().warning(
                QStringLiteral("[ContainedProcess] %1: cancel accepted, teardown still running after %2s")
                    .arg(m_attemptId)
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(m_terminalTimeout).count()));
        }
    }
    co_return true;
}

ContainedProcessRunner::ContainedProcessRunner(BridgeContainedProcessGateway gateway,
                                               std::shared_ptr<TimerSource> timers, Microseconds pollInterval,
                                               Microseconds terminalTimeout)
    : m_gateway(std::move(gateway))
    , m_timers(std::move(timers))
    , m_pollInterval(pollInterval)
    , m_terminalTimeout(terminalTimeout) {}

QCoro::Task<std::shared_ptr<ContainedProcessHandle>>
ContainedProcessRunner::start(QStringList arguments, QString attemptId,
                              QList<std::pair<QString, QString>> environment, QString executable) const {
    if (attemptId.trimmed().isEmpty()) {
        throw std::invalid_argument(QStringLiteral("Invalid argument (attemptId): must not be blank: \"%1\"")
                                        .arg(attemptId)
                                        .toStdString());
    }
    QList<ContainedProcessEnvironment> entries;
    for (const auto& [name, value] : environment) {
        entries.push_back({name, value});
    }
    co_await m_gateway.start(arguments, attemptId, entries, executable);
    co_return std::make_shared<ContainedProcessHandle>(attemptId, m_gateway, m_timers, m_pollInterval,
                                                       m_terminalTimeout);
}

} // namespace korvel::bridge
