/*
 * Drives the slot admission service against rows held in memory and checks who gets a slot when
 * several downloads compete. Both prepare and runIfSlotAvailable list the rows, count those that
 * occupy a slot and compare the count with the limit; prepare then writes the resulting status
 * itself, while runIfSlotAvailable leaves that to the start action it is given. The service
 * handles admissions one after another, so each decision sees what the previous one wrote. The
 * cases also cover listings, writes and start actions that fail or throw, since none of these may
 * block the next admission.
 */
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "../../../downloads/domain/enum_compare.h"
#include "../../../downloads/domain/download_status_metatype.h"

#include <QCoroSignal>
#include <QTest>
#include <QTimer>
#include <set>

using namespace korvel;
using korvel::test::waitTask;

namespace {

DownloadEntity admissionRow(qint64 id, DownloadStatus status)
{
    DownloadEntity entity;
    entity.id = id;
    entity.status = status;
    return entity;
}

// Rows in memory; a listing or a write may be made to fail or to take a turn of the loop.
class MemoryRows final : public DownloadRows {
public:
    QList<DownloadEntity> rows;
    bool failListing = false;
    // Tested before failListing, so with both flags set the listing throws instead of returning a
    // failure.
    bool throwListing = false;
    bool failWrite = false;

    QCoro::Task<Result<QList<DownloadEntity>>> getAllDownloads() override
    {
        // The flags and rows are read after this suspension, so a listing returns the state at the
        // time it resumes, not at the time it was called.
        co_await yieldTurn();
        if (throwListing)
            throw std::runtime_error("database closed");
        if (failListing)
            co_return Result<QList<DownloadEntity>>::failure(std::runtime_error("locked"));
        co_return Result<QList<DownloadEntity>>::success(rows);
    }
    // An id that matches no row still reports success. With failWrite set, the rows stay as they
    // were.
    QCoro::Task<Result<std::monostate>> updateDownloadStatus(qint64 id, DownloadStatus status,
                                                             std::optional<QString>) override
    {
        co_await yieldTurn();
        if (failWrite)
            co_return Result<std::monostate>::failure(std::runtime_error("read-only"));
        for (auto& r : rows)
            if (r.id == id)
                r.status = status;
        co_return Result<std::monostate>::success({});
    }

private:
    // QCoro tasks run eagerly until they first suspend. Without this pause a whole admission would
    // finish inside the call that started it, and two admissions could never overlap in a test.
    // The zero timer fires on the next pass of the event loop, so a loop must be running for the
    // task to finish.
    static QCoro::Task<> yieldTurn()
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0);
        co_await qCoro(&timer, &QTimer::timeout);
    }
};

// The service callbacks capture this, so a Fixture must stay where it was built; a copy or a move
// would leave them pointing at the old object. The service comes last because its initializer uses
// rows, and so that released and log are already constructed and outlive the fixture's own hold on
// it.
struct Fixture {
    std::shared_ptr<MemoryRows> rows = std::make_shared<MemoryRows>();
    std::set<qint64> released;
    QStringList log;
    std::shared_ptr<DownloadSlotAdmissionService> service = std::make_shared<DownloadSlotAdmissionService>(
        rows, [this](qint64 id) { return released.contains(id); },
        [this](LogLevel, const QString& line) { log << line; });
};

QCoro::Task<Result<std::monostate>> succeed()
{
    co_return Result<std::monostate>::success({});
}

} // namespace

class SlotAdmissionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row describes download 1, which competes with download 2 for the limit; written is the
    // status that download 2 must end up with.
    void prepare_data()
    {
        QTest::addColumn<DownloadStatus>("other");
        QTest::addColumn<bool>("released");
        QTest::addColumn<int>("limit");
        QTest::addColumn<DownloadStatus>("written");
        QTest::newRow("free") << DownloadStatus::queued << false << 1 << DownloadStatus::downloading;
        QTest::newRow("busy downloading") << DownloadStatus::downloading << false << 1 << DownloadStatus::queued;
        QTest::newRow("busy post-processing") << DownloadStatus::postProcessing << false << 1 << DownloadStatus::queued;
        // A post-processing row normally holds its slot, as in the row above. Once the released
        // callback answers true for its id it no longer counts, so 0 of 1 is occupied and download
        // 2 is admitted.
        QTest::newRow("released slot") << DownloadStatus::postProcessing << true << 1 << DownloadStatus::downloading;
        // Rules out zero meaning unlimited: one downloading row already fills the single slot.
        QTest::newRow("zero limit acts as one") << DownloadStatus::downloading << false << 0 << DownloadStatus::queued;
        // Rules out a negative limit meaning no slots at all: the paused row occupies nothing, so
        // 0 of 1 is taken and download 2 starts.
        QTest::newRow("negative limit acts as one") << DownloadStatus::paused << false << -4 << DownloadStatus::downloading;
        QTest::newRow("two slots") << DownloadStatus::converting << false << 2 << DownloadStatus::downloading;
    }
    void prepare()
    {
        QFETCH(DownloadStatus, other);
        QFETCH(bool, released);
        QFETCH(int, limit);
        QFETCH(DownloadStatus, written);
        Fixture f;
        f.rows->rows = {admissionRow(1, other), admissionRow(2, DownloadStatus::downloading)};
        if (released)
            f.released.insert(1);
        // The admitted row itself is stored as downloading and never counts against itself.
        const auto result = waitTask(f.service->prepare(admissionRow(2, DownloadStatus::pending), limit));
        QVERIFY(result.isSuccess());
        KORVEL_COMPARE_ENUM(result.dataOrThrow().status, written);
        // Index 1 is download 2, stored as downloading beforehand. The queued cases therefore
        // prove that the decision is written back and not just returned.
        KORVEL_COMPARE_ENUM(f.rows->rows[1].status, written);
    }

    void simultaneousPreparesTakeOneSlot()
    {
        Fixture f;
        f.rows->rows = {admissionRow(1, DownloadStatus::pending), admissionRow(2, DownloadStatus::pending)};
        // Both admissions are under way before either is awaited. If they were not serialized,
        // both would list two pending rows, find 0 of 1 occupied and start. Instead the second one
        // counts the downloading status the first has written, finds 1 of 1 and is queued.
        auto first = f.service->prepare(admissionRow(1, DownloadStatus::pending), 1);
        auto second = f.service->prepare(admissionRow(2, DownloadStatus::pending), 1);
        KORVEL_COMPARE_ENUM(waitTask(std::move(first)).dataOrThrow().status, DownloadStatus::downloading);
        KORVEL_COMPARE_ENUM(waitTask(std::move(second)).dataOrThrow().status, DownloadStatus::queued);
    }

    void listingFailureKeepsQueued()
    {
        Fixture f;
        f.rows->rows = {admissionRow(1, DownloadStatus::pending)};
        f.rows->failListing = true;
        // The only row is the download itself and the limit is 3, so a working listing would admit
        // it. The queued status comes from the failed listing alone.
        KORVEL_COMPARE_ENUM(waitTask(f.service->prepare(admissionRow(1, DownloadStatus::pending), 3)).dataOrThrow().status,
                            DownloadStatus::queued);
        QCOMPARE(f.log, QStringList{"[Queue] Could not inspect occupied slots; keeping download 1 queued."});

        f.rows->throwListing = true;
        bool started = false;
        // Not a coroutine itself: started is set as soon as the action is called, so the flag
        // shows whether the service called it at all.
        const auto start = [&]() -> QCoro::Task<Result<std::monostate>> { started = true; return succeed(); };
        // Passing nullopt makes the service list the rows itself, which now throws. The exception
        // is logged and turned into a successful false, meaning not started.
        QCOMPARE(waitTask(f.service->runIfSlotAvailable(admissionRow(1, DownloadStatus::queued), [] { return 3; }, std::nullopt,
                                                        start)).dataOrThrow(), false);
        QVERIFY(!started);
        QVERIFY(f.log.last().startsWith("[Queue] Slot inspection threw: "));
        // With the caller's list the decision is made on it.
        QCOMPARE(waitTask(f.service->runIfSlotAvailable(admissionRow(1, DownloadStatus::queued), [] { return 1; },
                                                        QList<DownloadEntity>{admissionRow(2, DownloadStatus::downloading)},
                                                        start)).dataOrThrow(), false);
        // The listing would still throw, so a start here proves that the given list was used. One
        // occupied slot is refused at limit 1 above and leaves room at limit 2.
        QCOMPARE(waitTask(f.service->runIfSlotAvailable(admissionRow(1, DownloadStatus::queued), [] { return 2; },
                                                        QList<DownloadEntity>{admissionRow(2, DownloadStatus::downloading)},
                                                        start)).dataOrThrow(), true);
        QVERIFY(started);
        // When the listing throws, isFull answers false, whereas an admission under the same
        // conditions refuses to start.
        QVERIFY(!waitTask(f.service->isFull(admissionRow(1, DownloadStatus::queued), std::nullopt, 1)));
    }

    void failedWriteIsReturned()
    {
        Fixture f;
        f.rows->failWrite = true;
        // Nothing occupies a slot, so the download is admitted and the write that follows fails.
        // That failure reaches the caller instead of a status that was never stored.
        QVERIFY(waitTask(f.service->prepare(admissionRow(1, DownloadStatus::pending), 3)).isFailure());
    }

    void canStartRefusesAndThrowingStartReleasesTheChain()
    {
        Fixture f;
        f.rows->rows = {admissionRow(1, DownloadStatus::queued)};
        bool started = false;
        const auto start = [&]() -> QCoro::Task<Result<std::monostate>> { started = true; return succeed(); };
        // A slot is free, yet the last callback vetoes the start. The result is a successful
        // false, the same as for a full queue, and the action is not called.
        QCOMPARE(waitTask(f.service->runIfSlotAvailable(admissionRow(1, DownloadStatus::queued), [] { return 3; }, std::nullopt,
                                                        start, [] { return false; })).dataOrThrow(), false);
        QVERIFY(!started);

        // Also not a coroutine, so the exception leaves the call itself and is not stored in a
        // task.
        const auto throwing = []() -> QCoro::Task<Result<std::monostate>> { throw std::runtime_error("spawn failed"); };
        bool threw = false;
        try {
            waitTask(f.service->runIfSlotAvailable(admissionRow(1, DownloadStatus::queued), [] { return 3; }, std::nullopt, throwing));
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QVERIFY(threw);
        const auto failing = []() -> QCoro::Task<Result<std::monostate>> {
            co_return Result<std::monostate>::failure(std::runtime_error("no engine"));
        };
        QVERIFY(waitTask(f.service->runIfSlotAvailable(admissionRow(1, DownloadStatus::queued), [] { return 3; }, std::nullopt,
                                                       failing)).isFailure());
        // Runs after one start that threw and one that returned a failure. If either had kept its
        // place in the chain, this admission would never get its turn.
        QVERIFY(waitTask(f.service->runIfSlotAvailable(admissionRow(1, DownloadStatus::queued), [] { return 3; }, std::nullopt,
                                                       start)).dataOrThrow());
    }

    void startActionIsCountedByTheNextAdmission()
    {
        Fixture f;
        f.rows->rows = {admissionRow(1, DownloadStatus::queued), admissionRow(2, DownloadStatus::queued)};
        auto rows = f.rows;
        const auto startAs = [rows](qint64 id) {
            return [rows, id]() -> QCoro::Task<Result<std::monostate>> {
                // The captures live in the closure, not in the coroutine frame. The write is
                // started, with both of them read, before the first suspension, and nothing
                // captured is used after it.
                auto writing = rows->updateDownloadStatus(id, DownloadStatus::downloading, std::nullopt);
                co_return co_await std::move(writing);
            };
        };
        auto first = f.service->runIfSlotAvailable(admissionRow(1, DownloadStatus::queued), [] { return 1; }, std::nullopt, startAs(1));
        // Started while the first is still pending. It has to wait for the first start action to
        // finish, not just for its decision, because only that action marks row 1 as downloading.
        auto second = f.service->runIfSlotAvailable(admissionRow(2, DownloadStatus::queued), [] { return 1; }, std::nullopt, startAs(2));
        QVERIFY(waitTask(std::move(first)).dataOrThrow());
        QVERIFY(!waitTask(std::move(second)).dataOrThrow());
        QVERIFY(waitTask(f.service->isFull(admissionRow(2, DownloadStatus::queued), std::nullopt, 1)));
        // Row 1 is the one occupying the slot, and a download is not counted against itself: 0 of
        // 1 for row 1, but 1 of 1 for row 2.
        QVERIFY(!waitTask(f.service->isFull(admissionRow(1, DownloadStatus::queued), std::nullopt, 1)));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a source file.
KORVEL_TEST_CLASS(SlotAdmissionTest);
#include "tst_slot_admission.moc"
