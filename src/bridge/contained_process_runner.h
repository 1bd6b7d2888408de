#pragma once

#include "bridge/completion_latch.h"
#include "bridge/contained_process_gateway.h"
#include "core/platform/timer_source.h"

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

namespace korvel::bridge {

struct ContainedProcessOutput {
    QString stream;
    QString text;
};

struct ContainedProcessExit {
    std::optional<int32_t> exitCode;
};

using ContainedProcessEvent = std::variant<ContainedProcessOutput, ContainedProcessExit>;

// The engine dropped output lines: the run ends with this error.
class ContainedProcessOutputOverflow final : public std::exception {
public:
    explicit ContainedProcessOutputOverflow(int64_t droppedLineCount);
    int64_t droppedLineCount() const { return m_dropped; }
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int64_t m_dropped;
    std::string m_what;
};

// The teardown's wait for the end of a cancelled process ran out.
class ContainedProcessTimeout final : public std::exception {
public:
    explicit ContainedProcessTimeout(QString attemptId);
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

class ContainedProcessHandle;

// The single-subscription stream of one handle's events. Polling is driven
// by the consumer: it starts at the first next() and happens only while the
// consumer asks for more, so the engine keeps buffering meanwhile. Lines come
// on the poll interval; the end comes as the engine reports it, without
// waiting for the next poll.
class ContainedProcessEvents final {
public:
    explicit ContainedProcessEvents(std::shared_ptr<ContainedProcessHandle> handle);
    // The next event, or none once the stream has closed; throws the error
    // that ended the stream (an overflow, an engine error, a time-out).
    QCoro::Task<std::optional<ContainedProcessEvent>> next();
    // Ends the subscription; completes when the teardown has ended.
    QCoro::Task<> cancel();

private:
    std::shared_ptr<ContainedProcessHandle> m_handle;
};

// One started process inside the engine's containment.
class ContainedProcessHandle final : public std::enable_shared_from_this<ContainedProcessHandle> {
public:
    ContainedProcessHandle(QString attemptId, BridgeContainedProcessGateway gateway,
                           std::shared_ptr<TimerSource> timers, Microseconds pollInterval,
                           Microseconds terminalTimeout);

    const QString& attemptId() const { return m_attemptId; }
    // The event stream; a second read throws "contained_process_events_already_claimed".
    ContainedProcessEvents events();
    QCoro::Task<bool> pause();
    QCoro::Task<bool> resume();
    // Asks the engine to cancel; when it accepts, calls `onCancelAccepted`
    // and, when the events were claimed, waits (bounded) for the teardown.
    QCoro::Task<bool> cancelAndWait(std::function<void()> onCancelAccepted);

    bool isTerminal() const { return m_terminal; }
    bool isPaused() const { return m_paused; }
    bool isClosed() const { return m_closed.isCompleted(); }

private:
    friend class ContainedProcessEvents;
    QCoro::Task<std::optional<ContainedProcessEvent>> nextEvent();
    QCoro::Task<> cancelSubscription();
    QCoro::Task<> pollOnce();
    QCoro::Task<> teardown(std::exception_ptr cause);
    // Cancels a process still running, then frees what the engine holds for it.
    QCoro::Task<> release();
    QCoro::Task<> waitForTerminal();
    QCoro::Task<> pollUntilFinished(std::shared_ptr<CompletionLatch> finished);
    // Asks the engine, once, to report the end of the tree into `m_ended`.
    void watchEnd();
    QCoro::Task<> awaitEnd();
    // The wait before the next poll: the interval, cut short by the end.
    QCoro::Task<> untilNextPoll();

    const QString m_attemptId;
    const BridgeContainedProcessGateway m_gateway;
    const std::shared_ptr<TimerSource> m_timers;
    const Microseconds m_pollInterval;
    const Microseconds m_terminalTimeout;
    CompletionLatch m_closed;
    CompletionLatch m_ended;
    bool m_watchingEnd = false;
    bool m_eventsClaimed = false;
    bool m_terminal = false;
    bool m_paused = false;
    bool m_listening = false;
    bool m_polledOnce = false;
    bool m_tornDown = false;
    std::deque<ContainedProcessEvent> m_pending;
    std::exception_ptr m_error;
    std::vector<std::shared_ptr<QCoro::Task<>>> m_background;
};

// Starts external tools inside the engine's containment and turns the
// engine's polled output into one stream of events per process.
class ContainedProcessRunner final {
public:
    static constexpr Microseconds kPollInterval = std::chrono::milliseconds(100);
    static constexpr Microseconds kTerminalTimeout = std::chrono::seconds(7);
    static constexpr uint32_t kPollLineLimit = 256;

    ContainedProcessRunner(BridgeContainedProcessGateway gateway, std::shared_ptr<TimerSource> timers,
                           Microseconds pollInterval = kPollInterval,
                           Microseconds terminalTimeout = kTerminalTimeout);

    // Fails with std::invalid_argument naming "attemptId" when it is blank
    // (before any engine call); engine errors of the start pass unchanged.
    QCoro::Task<std::shared_ptr<ContainedProcessHandle>> start(QStringList arguments, QString attemptId,
                                                               QList<std::pair<QString, QString>> environment,
                                                               QString executable) const;

private:
    BridgeContainedProcessGateway m_gateway;
    std::shared_ptr<TimerSource> m_timers;
    Microseconds m_pollInterval;
    Microseconds m_terminalTimeout;
};

} // namespace korvel::bridge
