#include "core/services/diagnostics/event_loop_probe.h"

#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korvel {

void LoopWaitHistogram::add(double waitMs) {
    const double clamped = std::max(0.0, waitMs);
    const auto bucket = std::min<qint64>(bucketCount - 1, qint64(std::floor(clamped * bucketsPerMs)));
    ++m_buckets[size_t(bucket)];
    ++m_count;
    m_maxMs = std::max(m_maxMs, clamped);
}

double LoopWaitHistogram::percentileMs(double fraction) const {
    if (m_count == 0)
        return 0;
    const auto wanted = std::max<qint64>(1, qint64(std::ceil(std::clamp(fraction, 0.0, 1.0) * double(m_count))));
    qint64 seen = 0;
    for (int bucket = 0; bucket < bucketCount; ++bucket) {
        seen += m_buckets[size_t(bucket)];
        // The last bucket has no upper edge of its own: a second or more.
        if (seen >= wanted)
            return bucket == bucketCount - 1 ? m_maxMs : std::min(m_maxMs, double(bucket + 1) / bucketsPerMs);
    }
    return m_maxMs;
}

LoopWaitHistogram LoopWaitHistogram::since(const LoopWaitHistogram& earlier) const {
    LoopWaitHistogram difference;
    for (size_t bucket = 0; bucket < m_buckets.size(); ++bucket) {
        difference.m_buckets[bucket] = std::max<qint64>(0, m_buckets[bucket] - earlier.m_buckets[bucket]);
        difference.m_count += difference.m_buckets[bucket];
    }
    difference.m_maxMs = m_maxMs;
    return difference;
}

QJsonObject LoopWaitHistogram::toJson() const {
    QJsonObject buckets;
    for (size_t bucket = 0; bucket < m_buckets.size(); ++bucket)
        if (m_buckets[bucket] > 0)
            buckets.insert(QString::number(bucket), double(m_buckets[bucket]));
    return {{QStringLiteral("count"), double(m_count)},
            {QStringLiteral("max_ms"), m_maxMs},
            {QStringLiteral("buckets"), buckets}};
}

LoopWaitHistogram LoopWaitHistogram::fromJson(const QJsonObject& json) {
    LoopWaitHistogram histogram;
    const QJsonObject buckets = json.value(QStringLiteral("buckets")).toObject();
    for (auto it = buckets.begin(); it != buckets.end(); ++it) {
        bool number = false;
        const int bucket = it.key().toInt(&number);
        const auto samples = qint64(it.value().toDouble());
        if (!number || bucket < 0 || bucket >= bucketCount || samples <= 0)
            continue;
        histogram.m_buckets[size_t(bucket)] += samples;
        histogram.m_count += samples;
    }
    histogram.m_maxMs = std::max(0.0, json.value(QStringLiteral("max_ms")).toDouble());
    return histogram;
}

EventLoopProbe::EventLoopProbe(Sink sink, Now now, QObject* parent)
    : QObject(parent)
    , m_sink(std::move(sink))
    , m_now(std::move(now))
    , m_ticker(std::make_unique<QThread>()) {
    // Both are called from the probe's own threads, where an empty one would end the process.
    if (!m_sink || !m_now)
        throw std::invalid_argument(!m_sink ? "EventLoopProbe: the sink is required"
                                            : "EventLoopProbe: the clock is required");
    m_writer.setMaxThreadCount(1);
    m_writes.setInterval(2000);
    connect(&m_writes, &QTimer::timeout, this, [this] { writeAside(); });
    m_writes.start();
    auto* ticks = new QTimer;
    ticks->setTimerType(Qt::PreciseTimer);
    ticks->setInterval(1);
    ticks->moveToThread(m_ticker.get());
    connect(ticks, &QTimer::timeout, ticks, [this] { post(); });
    connect(m_ticker.get(), &QThread::started, ticks, qOverload<>(&QTimer::start));
    connect(m_ticker.get(), &QThread::finished, ticks, &QObject::deleteLater);
    m_ticker->start();
}

EventLoopProbe::~EventLoopProbe() {
    m_ticker->quit();
    m_ticker->wait();
    // A write still under way would otherwise land after the last one.
    m_writer.waitForDone();
    m_sink(reading());
}

EventLoopProbe::Sink EventLoopProbe::fileSink(QString file) {
    return [file](const QByteArray& reading) {
        QSaveFile saved(file);
        if (saved.open(QIODevice::WriteOnly) && saved.write(reading) == reading.size())
            saved.commit();
    };
}

std::unique_ptr<EventLoopProbe> EventLoopProbe::fromEnvironment() {
    const QString file = qEnvironmentVariable("KORVEL_LOOP_PROBE");
    if (file.isEmpty())
        return nullptr;
    return std::make_unique<EventLoopProbe>(fileSink(file), [] { return std::chrono::steady_clock::now(); });
}

// On the ticking thread; the task runs on the probe's own.
void EventLoopProbe::post() {
    const auto postedAt = m_now();
    QMetaObject::invokeMethod(
        this,
        [this, postedAt] { m_histogram.add(std::chrono::duration<double, std::milli>(m_now() - postedAt).count()); },
        Qt::QueuedConnection);
}

// The file's commit syncs it to disk, which takes hundreds of milliseconds
// on a busy disk: done on the loop it would be the stall the probe reports.
// A write still under way keeps its turn; the next one carries newer samples.
void EventLoopProbe::writeAside() {
    if (m_writing.exchange(true))
        return;
    m_writer.start([this, reading = reading()] {
        m_sink(reading);
        m_writing = false;
    });
}

QByteArray EventLoopProbe::reading() const {
    return QJsonDocument(m_histogram.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace korvel
