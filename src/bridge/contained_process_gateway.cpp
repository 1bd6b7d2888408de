/*
 * Passes contained-process calls on to the engine library and translates between its transfer
 * types and the gateway's own. The attempt id given to start is what the later poll, watchEnd,
 * cancel and cleanup calls use to name the process.
 */
#include "bridge/contained_process_gateway.h"

#include "bridge/engine_api_source.h"
#include "bridge/engine_lib_api.h"

namespace korvel::bridge {

BridgeContainedProcessGateway::BridgeContainedProcessGateway(std::shared_ptr<const EngineApiSource> api)
    : m_api(std::move(api)) {}

// Asked of the source on every call; no reference to the library is kept between calls.
EngineLibApi& BridgeContainedProcessGateway::api() const {
    return m_api->api();
}

QCoro::Task<uint32_t> BridgeContainedProcessGateway::start(QStringList arguments, QString attemptId,
                                                           QList<ContainedProcessEnvironment> environment,
                                                           QString executable) const {
    // Arguments taken by value and this local list live in the coroutine frame, so they outlast
    // the suspension below.
    QList<ContainedProcessEnvironmentDto> entries;
    for (const auto& e : environment) {
        entries.push_back({e.name, e.value});
    }
    const auto started = co_await api().containedProcessStart(attemptId, executable, arguments, entries);
    co_return started.processId;
}

QCoro::Task<ContainedProcessPoll> BridgeContainedProcessGateway::poll(QString attemptId,
                                                                      uint32_t maxLines) const {
    // At most maxLines is asked for per call; the lines received keep their order and their
    // stream.
    const auto dto = co_await api().containedProcessPoll(attemptId, maxLines);
    ContainedProcessPoll poll;
    for (const auto& line : dto.lines) {
        poll.lines.push_back({line.stream, line.text});
    }
    poll.finished = dto.finished;
    poll.secondFlag = dto.unnamedFlag;
    poll.exitCode = dto.exitCode;
    poll.droppedLineCount = static_cast<int64_t>(dto.droppedLineCount);
    co_return poll;
}

QCoro::Task<> BridgeContainedProcessGateway::watchEnd(QString attemptId) const {
    co_await api().containedProcessWatchEnd(attemptId);
}

QCoro::Task<bool> BridgeContainedProcessGateway::cancel(QString attemptId) const {
    co_return co_await api().containedProcessCancel(attemptId);
}

QCoro::Task<bool> BridgeContainedProcessGateway::cleanup(QString attemptId) const {
    co_return co_await api().containedProcessCleanup(attemptId);
}

} // namespace korvel::bridge
