#pragma once

#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"
#include "features/download_runtime/domain/runtime/download_removal_ports.h"

#include <memory>

namespace korvel {

// The queue runner's hold on a row, as the removals clear it.
class RunnerQueuedStarts final : public QueuedRowStarts {
public:
    explicit RunnerQueuedStarts(std::shared_ptr<DownloadQueueRunner> queue) : m_queue(std::move(queue)) {}
    void dropParked(qint64 id) override { m_queue->dropParked(id); }
    void forgetStartRequest(qint64 id) override { m_queue->forgetStartRequest(id); }

private:
    std::shared_ptr<DownloadQueueRunner> m_queue;
};

} // namespace korvel
