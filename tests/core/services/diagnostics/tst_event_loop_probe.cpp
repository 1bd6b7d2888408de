#include "core/services/diagnostics/event_loop_probe.h"
#include "support/test_registry.h"

#include <QFile>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace korvel;

namespace {

LoopWaitHistogram histogramOf(const QList<double>& waits) {
    LoopWaitHistogram histogram;
    for (const double wait : waits)
        histogram.add(wait);
    return histogram;
}

} // namespace

class EventLoopProbeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void percentiles_data() {
        QTest::addColumn<QList<double>>("waits");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("expected");
        QList<double> mostlyQuick(99, 1.0);
        mostlyQuick << 50.0;
        QTest::newRow("no samples") << QList<double>{} << 0.99 << 0.0;
        QTest::newRow("one sample reads as itself") << QList<double>{3.25} << 0.99 << 3.25;
        QTest::newRow("p99 of 99 quick and one slow: the quick bucket's edge") << mostlyQuick << 0.99 << 1.1;
        QTest::newRow("the whole of them: the slow one") << mostlyQuick << 1.0 << 50.0;
        QTest::newRow("a wait before its post counts as none") << QList<double>{-4.0} << 0.5 << 0.0;
        QTest::newRow("beyond a second: the longest seen") << QList<double>{1.0, 5000.0} << 1.0 << 5000.0;
    }
    void percentiles() {
        QFETCH(QList<double>, waits);
        QFETCH(double, fraction);
        QFETCH(double, expected);
        const LoopWaitHistogram histogram = histogramOf(waits);
        QCOMPARE(histogram.count(), qint64(waits.size()));
        QCOMPARE(histogram.percentileMs(fraction), expected);
        // What the file carries reads back the same.
        const LoopWaitHistogram read = LoopWaitHistogram::fromJson(histogram.toJson());
        QCOMPARE(read.count(), histogram.count());
        QCOMPARE(read.percentileMs(fraction), expected);
    }

    // Two readings of one run: the later one less the earlier holds only
    // what came between, so a quiet start does not hide a slow stretch.
    void aStretchBetweenTwoReadings() {
        LoopWaitHistogram run = histogramOf(QList<double>(10000, 0.5));
        const LoopWaitHistogram earlier = run;
        for (int i = 0; i < 100; ++i)
            run.add(i < 50 ? 0.5 : 20.0);
        const LoopWaitHistogram stretch = run.since(earlier);
        QCOMPARE(stretch.count(), qint64(100));
        QCOMPARE(stretch.percentileMs(0.99), 20.0);
        QCOMPARE(run.percentileMs(0.99), 0.6);
    }

    // A loop held up for a while: every task posted meanwhile waited the
    // whole stall on the probe's clock, and the file holds them once the
    // probe ends.
    void aStallShowsInTheTasksPostedDuringIt() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("loop.json"));
        std::atomic<qint64> clockMs{0};
        std::atomic<int> readings{0};
        qint64 samples = 0;
        {
            EventLoopProbe probe(EventLoopProbe::fileSink(file), [&] {
                ++readings;
                return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clockMs.load()));
            });
            // The stall: this thread runs nothing while the ticking thread
            // posts, each post reading the clock once.
            while (readings.load() < 3)
                QThread::yieldCurrentThread();
            clockMs = 50;
            QTRY_VERIFY(probe.histogram().count() >= 3);
            QCOMPARE(probe.histogram().maxMs(), 50.0);
            samples = probe.histogram().count();
        }
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const auto read = LoopWaitHistogram::fromJson(QJsonDocument::fromJson(written.readAll()).object());
        QVERIFY(read.count() >= samples);
        QCOMPARE(read.maxMs(), 50.0);
    }

    // A write held up as on a busy disk: the loop the probe measures goes on
    // taking its tasks meanwhile, and the last reading still follows it.
    // The sink and the clock are called from the probe's own threads: an
    // empty one is refused when the probe is built, naming it.
    void aMissingPartIsRefused_data() {
        QTest::addColumn<bool>("sink");
        QTest::addColumn<QString>("named");
        QTest::newRow("sink") << false << QStringLiteral("sink");
        QTest::newRow("clock") << true << QStringLiteral("clock");
    }
    void aMissingPartIsRefused() {
        QFETCH(bool, sink);
        QFETCH(QString, named);
        try {
            EventLoopProbe probe(sink ? EventLoopProbe::Sink([](const QByteArray&) {}) : EventLoopProbe::Sink(), {});
            QFAIL("the probe was built");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(named), error.what());
        }
    }

    void aSlowWriteDoesNotHoldUpTheLoop() {
        std::atomic<bool> writing{false};
        std::atomic<bool> heldTheLoop{false};
        std::atomic<int> writes{0};
        QSemaphore disk;
        {
            EventLoopProbe probe(
                [&](const QByteArray&) {
                    ++writes;
                    if (writing.exchange(true))
                        return;
                    // Waits for the test, which runs on the loop: written on
                    // the loop, this only ends when the bound runs out.
                    heldTheLoop = !disk.tryAcquire(1, 10000);
                },
                [] { return std::chrono::steady_clock::now(); });
            QTRY_VERIFY(writing.load());
            const qint64 before = probe.histogram().count();
            QTRY_VERIFY(probe.histogram().count() > before + 50);
            disk.release();
        }
        QVERIFY(!heldTheLoop.load());
        QCOMPARE(writes.load(), 2);
    }
};

KORVEL_TEST_CLASS(EventLoopProbeTest);
#include "tst_event_loop_probe.moc"
