#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace korvel {

// How long tasks posted to a thread's loop waited before they ran, counted
// in tenths of a millisecond, so that an hour of samples takes no more
// memory than a minute. A wait of a second or more counts in the last bucket.
class LoopWaitHistogram final {
public:
    static constexpr int bucketsPerMs = 10;
    static constexpr int bucketCount = 1000 * bucketsPerMs + 1;

    void add(double waitMs);
    qint64 count() const { return m_count; }
    double maxMs() const { return m_maxMs; }
    // The wait that `fraction` of the samples did not exceed, to the
    // bucket's upper edge; zero without samples.
    double percentileMs(double fraction) const;
    // The samples of this one that `earlier` did not have yet: the waits
    // between two readings of the same histogram. The maximum stays this one's.
    LoopWaitHistogram since(const LoopWaitHistogram& earlier) const;

    // Only the buckets that hold samples: {"count", "max_ms", "buckets": {index: samples}}.
    QJsonObject toJson() const;
    static LoopWaitHistogram fromJson(const QJsonObject& json);

private:
    std::array<qint64, bucketCount> m_buckets{};
    qint64 m_count = 0;
    double m_maxMs = 0;
};

// A thread of its own posts a task to the probe's thread every millisecond,
// whatever that thread is doing, so that a stall of the loop shows in as many
// samples as it lasted milliseconds. The waits' histogram goes to a file
// every two seconds and when the probe ends, for a benchmark that drives the
// built program from outside. Started only when the environment names the
// file (KORVEL_LOOP_PROBE).
class EventLoopProbe final : public QObject {
public:
    // Read on both threads.
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    // Takes the histogram's JSON: every two seconds on a thread of the
    // probe's own, the last time on the probe's thread as it ends.
    using Sink = std::function<void(const QByteArray&)>;

    EventLoopProbe(Sink sink, Now now, QObject* parent = nullptr);
    ~EventLoopProbe() override;

    // Replaces `file` with each reading whole.
    static Sink fileSink(QString file);
    // The probe the environment asks for, or none.
    static std::unique_ptr<EventLoopProbe> fromEnvironment();

    const LoopWaitHistogram& histogram() const { return m_histogram; }

private:
    void post();
    void writeAside();
    QByteArray reading() const;

    Sink m_sink;
    Now m_now;
    LoopWaitHistogram m_histogram;
    QTimer m_writes;
    std::unique_ptr<QThread> m_ticker;
    QThreadPool m_writer;
    std::atomic<bool> m_writing{false};
};

} // namespace korvel
