#include "core/platform/freed_memory_release.h"
#include "support/manual_clock.h"
#include "support/resident_memory.h"
#include "support/test_registry.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

class FreedMemoryReleaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Once an interval, off the thread that runs the timers.
    void releasesAtEveryIntervalOffTheLoop() {
        auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        std::atomic<int> releases{0};
        std::atomic<bool> onLoop{false};
        const auto loop = QThread::currentThread();
        FreedMemoryRelease release(timers, 60s, [&] {
            onLoop = onLoop || QThread::currentThread() == loop;
            ++releases;
        });
        timers->advance(59s);
        QCOMPARE(releases.load(), 0);
        timers->advance(1s);
        QTRY_COMPARE(releases.load(), 1);
        timers->advance(60s);
        QTRY_COMPARE(releases.load(), 2);
        QVERIFY(!onLoop);
    }

    // A release that takes longer than the interval lets the next due one pass.
    void aSlowReleaseIsNotStackedUp() {
        auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        std::atomic<bool> held{true};
        std::atomic<int> releases{0};
        {
            FreedMemoryRelease release(timers, 60s, [&] {
                ++releases;
                while (held)
                    QThread::yieldCurrentThread();
            });
            timers->advance(60s);
            QTRY_COMPARE(releases.load(), 1);
            timers->advance(60s);
            timers->advance(60s);
            held = false;
        }
        QCOMPARE(releases.load(), 1);
    }

    // What a finished thread freed stays resident in its arena (its last
    // block keeps the arena from shrinking at its top) until the release.
    void freedArenaPagesGoBackToTheSystem() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("a sanitizer's allocator keeps its own pages");
#endif
        constexpr size_t block = 1024;
        constexpr size_t blocks = 48 * 1024;
        void* pinned = nullptr;
        std::thread worker([&] {
            std::vector<char*> allocated;
            allocated.reserve(blocks);
            for (size_t i = 0; i < blocks; ++i) {
                allocated.push_back(static_cast<char*>(malloc(block)));
                memset(allocated.back(), 1, block);
            }
            for (size_t i = 0; i + 1 < blocks; ++i)
                free(allocated[i]);
            pinned = allocated.back();
        });
        worker.join();
        const qint64 held = residentKiB();
        releaseFreedHeapPages();
        const qint64 released = residentKiB();
        free(pinned);
        QVERIFY2(held - released > qint64(blocks * block / 1024 / 2),
                 qPrintable(QStringLiteral("%1 KiB resident before, %2 KiB after").arg(held).arg(released)));
    }
};

KORVEL_TEST_CLASS(FreedMemoryReleaseTest);
#include "tst_freed_memory_release.moc"
