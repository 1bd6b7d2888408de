/*
 * Queues jobs on a private pool whose single thread keeps them in posting order.
 */
#include "core/utils/files/serial_worker.h"

#include "core/platform/thread_priority.h"

#include <QThreadPool>

namespace korvel {

PoolSerialWorker::PoolSerialWorker(Weight weight)
    : m_weight(weight)
    , m_pool(std::make_unique<QThreadPool>()) {
    // One thread takes the queue in order.
    m_pool->setMaxThreadCount(1);
}

// Blocks until queued and running jobs finish, so whatever they refer to must live that long.
PoolSerialWorker::~PoolSerialWorker() { m_pool->waitForDone(); }

void PoolSerialWorker::post(std::function<void()> job) {
    if (m_weight == Weight::plain) {
        m_pool->start(std::move(job));
        return;
    }
    // Lowered inside each job because the pool may retire an idle thread and start a fresh one.
    m_pool->start([job = std::move(job)] {
        ThreadPriority::lowerCurrentOnce();
        job();
    });
}

void PoolSerialWorker::waitUntilIdle() { m_pool->waitForDone(); }

} // namespace korvel
