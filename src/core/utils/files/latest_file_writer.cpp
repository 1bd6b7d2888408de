/*
 * Posted bytes land in a single `pending` slot that one drain job empties on the worker, while
 * direct writes skip the slot and run on the calling thread. Both routes take a generation number
 * under `state` and meet in `Shared::write`, where `writing` serialises them and a number no
 * higher than the last one recorded is dropped. File I/O happens with `state` released, so a post
 * does not wait for the disk.
 */
#include "core/utils/files/latest_file_writer.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/serial_worker.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace korvel {

// Each drain job holds its own shared_ptr to this, so a job still queued on a shared worker when
// the writer goes away has valid state to use.
struct LatestFileWriter::Shared {
    explicit Shared(QString file)
        : path(std::move(file)) {}

    const QString path;
    // Guards the fields below.
    std::mutex state;
    std::condition_variable idle;
    std::optional<QByteArray> pending;
    quint64 pendingGeneration = 0;
    quint64 nextGeneration = 0;
    bool draining = false;
    // Held for each write; the newest generation on disk is checked under it.
    std::mutex writing;
    quint64 writtenGeneration = 0;

    void write(const QByteArray& bytes, quint64 generation) {
        const std::lock_guard lock(writing);
        if (generation <= writtenGeneration)
            return;
        try {
            writeFileDurably(path, bytes);
        } catch (const FileSystemException&) {
        }
        // Recorded after a failed write too, so an older generation cannot reach the file later.
        writtenGeneration = generation;
    }

    static void drain(const std::shared_ptr<Shared>& self) {
        for (;;) {
            std::optional<QByteArray> bytes;
            quint64 generation = 0;
            {
                const std::lock_guard lock(self->state);
                if (!self->pending) {
                    // Cleared under the same lock that found the slot empty: a racing post is
                    // either picked up here or sees false and starts a new drain.
                    self->draining = false;
                    self->idle.notify_all();
                    return;
                }
                bytes = std::exchange(self->pending, std::nullopt);
                generation = self->pendingGeneration;
            }
            self->write(*bytes, generation);
        }
    }
};

LatestFileWriter::LatestFileWriter(QString path, std::shared_ptr<SerialWorker> worker)
    : m_shared(std::make_shared<Shared>(std::move(path)))
    , m_worker(worker ? std::move(worker) : std::make_shared<PoolSerialWorker>()) {}

void LatestFileWriter::post(QByteArray bytes) {
    bool start = false;
    {
        const std::lock_guard lock(m_shared->state);
        m_shared->pending = std::move(bytes);
        m_shared->pendingGeneration = ++m_shared->nextGeneration;
        // Only the post that turns the flag on queues a job; three quick posts give one job and
        // the third one's bytes.
        start = !std::exchange(m_shared->draining, true);
    }
    if (start)
        m_worker->post([shared = m_shared] { Shared::drain(shared); });
}

void LatestFileWriter::writeNow(const QByteArray& bytes) {
    quint64 generation = 0;
    {
        const std::lock_guard lock(m_shared->state);
        m_shared->pending.reset();
        // If a drain already took out generation 1 and this call gets 2, whichever order they
        // reach `write` in, the file ends with 2.
        generation = ++m_shared->nextGeneration;
    }
    m_shared->write(bytes, generation);
}

void LatestFileWriter::waitUntilIdle() const {
    std::unique_lock lock(m_shared->state);
    m_shared->idle.wait(lock, [this] { return !m_shared->draining; });
}

} // namespace korvel
