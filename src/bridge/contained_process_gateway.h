#pragma once

#include "bridge/engine_records.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>

namespace korvel::bridge {

class EngineApiSource;
class EngineLibApi;

struct ContainedProcessEnvironment {
    QString name;
    QString value;
};

struct ContainedProcessLine {
    QString stream;
    QString text;
};

struct ContainedProcessPoll {
    QList<ContainedProcessLine> lines;
    bool finished = false;
    bool secondFlag = false;
    std::optional<int32_t> exitCode;
    int64_t droppedLineCount = 0;
};

// Maps the runner's types to the engine's records and back. The API is read
// at each call, so a bridge that is not up fails that call.
class BridgeContainedProcessGateway final {
public:
    explicit BridgeContainedProcessGateway(std::shared_ptr<const EngineApiSource> api);

    QCoro::Task<uint32_t> start(QStringList arguments, QString attemptId,
                                QList<ContainedProcessEnvironment> environment, QString executable) const;
    QCoro::Task<ContainedProcessPoll> poll(QString attemptId, uint32_t maxLines) const;
    // Completes once the process's tree has ended and its pipes have closed.
    QCoro::Task<> watchEnd(QString attemptId) const;
    QCoro::Task<bool> cancel(QString attemptId) const;
    QCoro::Task<bool> cleanup(QString attemptId) const;
    EngineLibApi& api() const;

private:
    std::shared_ptr<const EngineApiSource> m_api;
};

} // namespace korvel::bridge
