#include "core/utils/files/serial_worker.h"

#include <QThreadPool>

namespace korvel {

PoolSerialWorker::PoolSerialWorker()
    : m_pool(std::make_unique<QThreadPool>()) {
    // One thread takes the queue in order.
    m_pool->setMaxThreadCount(1);
}

PoolSerialWorker::~PoolSerialWorker() { m_pool->waitForDone(); }

void PoolSerialWorker::post(std::function<void()> job) { m_pool->start(std::move(job)); }

void PoolSerialWorker::waitUntilIdle() { m_pool->waitForDone(); }

} // namespace korvel
