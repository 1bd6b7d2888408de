#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace korvel {

class SerialWorker;

// Keeps one file holding the latest bytes given to it, written durably.
// `post` returns at once and the worker writes (after the jobs already
// posted to it); posts made while a write waits or runs fold into one write
// of the newest. `writeNow` writes on the calling
// thread and wins over every earlier post, even one whose write is under way.
// Write failures leave the old file and are otherwise ignored.
class LatestFileWriter final {
public:
    // A worker of its own when none is given.
    explicit LatestFileWriter(QString path, std::shared_ptr<SerialWorker> worker = {});
    LatestFileWriter(const LatestFileWriter&) = delete;
    LatestFileWriter& operator=(const LatestFileWriter&) = delete;

    void post(QByteArray bytes);
    void writeNow(const QByteArray& bytes);
    // Returns once no posted write is waiting or running.
    void waitUntilIdle() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<SerialWorker> m_worker;
};

} // namespace korvel
