#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace korvel {

// Keeps one file holding the latest bytes given to it, written durably.
// `post` returns at once and a pool thread writes; posts made while a write
// runs fold into one write of the newest. `writeNow` writes on the calling
// thread and wins over every earlier post, even one whose write is under way.
// Write failures leave the old file and are otherwise ignored.
class LatestFileWriter final {
public:
    explicit LatestFileWriter(QString path);
    LatestFileWriter(const LatestFileWriter&) = delete;
    LatestFileWriter& operator=(const LatestFileWriter&) = delete;

    void post(QByteArray bytes);
    void writeNow(const QByteArray& bytes);
    // Returns once no posted write is waiting or running.
    void waitUntilIdle() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace korvel
