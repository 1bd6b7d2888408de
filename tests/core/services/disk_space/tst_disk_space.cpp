/*
 * Checks the ledger that keeps concurrent writes from promising the same free bytes twice, the
 * shortfall error it raises, and the queries on a real disk. Ledger tests run on fake volumes with
 * fixed sizes, so each sum can be worked out by hand. A reservation is made, stays counted against
 * its volume until it is released, and a request that does not fit comes back as an exception. The
 * text of that exception is also parsed back into its figures, since it has to survive being
 * stored as a plain message.
 */
#include "core/services/disk_space/disk_space_reservation_ledger.h"
#include "core/services/disk_space/disk_space_service.h"
#include "core/services/disk_space/disk_space_shortfall.h"
#include "core/services/disk_space/disk_volumes.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Volumes by path prefix ("/d/..." is volume d) with fixed free bytes; a path
// of an unknown prefix has no identity.
class FakeVolumes final : public VolumeIdentityProbe, public FreeSpaceProbe {
public:
    // `freeOverride` gives the free bytes read at single full paths.
    explicit FakeVolumes(QHash<QString, qint64> freeBytes, QHash<QString, qint64> freeOverride = {})
        : m_freeBytes(std::move(freeBytes))
        , m_freeOverride(std::move(freeOverride))
    {
    }

    // The volume is the first part of the path: "/d/work" splits into an empty part, "d" and
    // "work". Overrides play no role here, so a path with its own reading still belongs to volume
    // d.
    QCoro::Task<std::optional<QString>> volumeIdentityAt(QString path) const override
    {
        const QString volume = path.section(QLatin1Char('/'), 1, 1);
        if (!m_freeBytes.contains(volume))
            co_return std::nullopt;
        co_return volume;
    }
    QCoro::Task<std::optional<qint64>> freeBytesAt(QString path) const override
    {
        if (m_freeOverride.contains(path))
            co_return m_freeOverride.value(path);
        // An unknown volume reads as 0 free bytes rather than as no answer. The ledger must
        // therefore go by the missing identity, or the request for "/nowhere/x" below would look
        // like a full disk.
        co_return m_freeBytes.value(path.section(QLatin1Char('/'), 1, 1));
    }

private:
    QHash<QString, qint64> m_freeBytes;
    QHash<QString, qint64> m_freeOverride;
};

// One object serves as both probes, and the ledger shares its ownership, so it outlives this
// function.
std::shared_ptr<DiskSpaceReservationLedger> ledgerOver(QHash<QString, qint64> freeBytes,
                                                       QHash<QString, qint64> freeOverride = {})
{
    const auto volumes = std::make_shared<const FakeVolumes>(std::move(freeBytes), std::move(freeOverride));
    return std::make_shared<DiskSpaceReservationLedger>(volumes, volumes);
}

using Requirements = QList<QPair<QString, qint64>>;

// Hands the failure back as an exception pointer, so a test can rethrow it and inspect the fields
// of the concrete type.
std::exception_ptr reserveFailure(DiskSpaceReservationLedger& ledger, Requirements requirements,
                                  std::optional<qint64> headroom = {}, QSet<QString> temporary = {})
{
    return failureOf(ledger.reserve(std::move(requirements), headroom, std::move(temporary)));
}

} // namespace

class DiskSpaceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reservationExample()
    {
        auto ledger = ledgerOver({{QStringLiteral("d"), 10'000}});
        auto first = waitTask(ledger->reserve({{QStringLiteral("/d/a"), 8'000}}));
        QCOMPARE(ledger->reservedBytes(QStringLiteral("d")), 8'000);

        const auto failure = reserveFailure(*ledger, {{QStringLiteral("/d/b"), 3'000}});
        QString text;
        try {
            std::rethrow_exception(failure);
        } catch (const DiskSpaceShortfall& shortfall) {
            // The required figure includes what is already reserved, 8,000 + 3,000, while the
            // available figure is the plain free space with nothing taken off.
            QCOMPARE(shortfall.requiredBytes(), 11'000);
            QCOMPARE(shortfall.availableBytes(), 10'000);
            QCOMPARE(shortfall.osError().code, 112);
            text = QString::fromUtf8(shortfall.what());
        }
        QCOMPARE(text, QStringLiteral("FileSystemException: Not enough disk space for media processing "
                                      "(required=11000, available=10000, scope=download), path = '/d/b' "
                                      "(OS Error: No space left on device, errno = 112)"));
        // The message is recognised behind a prefix too, and scope=download reads back as not
        // temporary.
        const auto record = DiskSpaceShortfall::parse(QStringLiteral("download_failed: ") + text);
        QVERIFY(record);
        QCOMPARE(*record, (DiskSpaceShortfall::Record{11'000, 10'000, false, QStringLiteral("/d/b")}));
        QCOMPARE(ledger->reservedBytes(QStringLiteral("d")), 8'000); // a shortfall reserves nothing

        first->release();
        // Releasing twice must give the bytes back once; counted again, the volume would stand at
        // -8,000 instead of 0.
        first->release();
        QCOMPARE(ledger->reservedBytes(QStringLiteral("d")), 0);
        // The request refused above now fits, because the first reservation no longer counts.
        QVERIFY(waitTask(ledger->reserve({{QStringLiteral("/d/b"), 3'000}})));
    }

    void sameVolumeIsSummedAgainstTheSmallerReading()
    {
        // The free space of one volume is read at two paths: 20,000 at "/d/dest" and 14,000 at
        // "/d/work". The requests add up to 15,000, which would fit the larger reading but not the
        // smaller, so a shortfall proves that the smaller one decides.
        auto ledger = ledgerOver({{QStringLiteral("d"), 20'000}}, {{QStringLiteral("/d/work"), 14'000}});
        const auto failure = reserveFailure(*ledger, {{QStringLiteral("/d/dest"), 5'000}, {QStringLiteral("/d/work"), 10'000}},
                                            {}, {QStringLiteral("/d/work")});
        try {
            std::rethrow_exception(failure);
        } catch (const DiskSpaceShortfall& shortfall) {
            QCOMPARE(shortfall.requiredBytes(), 15'000);
            QCOMPARE(shortfall.availableBytes(), 14'000);
            QVERIFY(shortfall.temporary());
            // The path named is the one with the smaller reading, which is also the one passed as
            // temporary.
            QCOMPARE(shortfall.path(), QStringLiteral("/d/work"));
        }
    }

    void headroomAndUnknownVolumes()
    {
        auto ledger = ledgerOver({{QStringLiteral("d"), 3'000}});
        // 2,000 bytes plus 1,000 of headroom equal the 3,000 free, so an exact fit is accepted.
        auto exact = waitTask(ledger->reserve({{QStringLiteral("/d/x"), 2'000}}, 1'000));
        QCOMPARE(ledger->reservedBytes(QStringLiteral("d")), 2'000); // headroom is never reserved
        exact->release();
        auto unknown = waitTask(ledger->reserve({{QStringLiteral("/nowhere/x"), 1'000'000}}));
        QVERIFY(unknown);
        QCOMPARE(ledger->reservedBytes(QStringLiteral("nowhere")), 0);
    }

    void invalidReservations_data()
    {
        QTest::addColumn<Requirements>("requirements");
        QTest::addColumn<qint64>("headroom");
        // Each row breaks one rule and keeps the amounts far below the 3,000 free bytes, so lack
        // of space cannot be the reason for the refusal.
        QTest::newRow("negative headroom") << Requirements{{QStringLiteral("/d/x"), 1}} << qint64(-1);
        QTest::newRow("empty path") << Requirements{{QString(), 1}} << qint64(0);
        QTest::newRow("negative bytes") << Requirements{{QStringLiteral("/d/x"), -5}} << qint64(0);
    }
    void invalidReservations()
    {
        QFETCH(Requirements, requirements);
        QFETCH(qint64, headroom);
        auto ledger = ledgerOver({{QStringLiteral("d"), 3'000}});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 std::rethrow_exception(reserveFailure(*ledger, requirements, headroom)));
    }

    void parseTakesTheTemporaryScopeAndSkipsTheSaveVolume()
    {
        const DiskSpaceShortfall shortfall(500, 20, true, QStringLiteral("/tmp/it's"), 9'999);
        // The free space of the save volume is the last figure inside the brackets. The parser has
        // to step over it to reach the path.
        QVERIFY(QString::fromUtf8(shortfall.what()).contains(QStringLiteral("save_volume_free=9999)")));
        const auto record = DiskSpaceShortfall::parse(
            QStringLiteral("code: Not enough disk space for media processing (required=500, available=20, "
                           "scope=temporary, save_volume_free=9999), path = '/w/x' (OS Error: ...)"));
        QCOMPARE(*record, (DiskSpaceShortfall::Record{500, 20, true, QStringLiteral("/w/x")}));
        // Neither a missing message nor an unrelated one yields a record.
        QVERIFY(!DiskSpaceShortfall::parse(std::nullopt));
        QVERIFY(!DiskSpaceShortfall::parse(QStringLiteral("disk full")));
    }

    void realDisk()
    {
        QTemporaryDir dir;
        // Neither the file nor its parent folders exist, so the probe has to climb to the nearest
        // folder that does, here the temporary one.
        const QString missing = dir.path() + QStringLiteral("/not/yet/here.mp4");
        QCOMPARE(DiskSpaceService::probePath(missing), dir.path());
        QVERIFY(!DiskSpaceService::probePath(QStringLiteral("  ")));
        const auto free = waitTask(DiskSpaceService::freeBytesAt(missing));
        QVERIFY(free && *free > 0);
        // Comparing with a filled optional rules out both "no" and "unknown".
        QCOMPARE(waitTask(DiskSpaceService::hasEnoughSpace(missing, 1)), std::optional<bool>(true));
        const auto here = waitTask(DiskSpaceService::volumeIdentityAt(missing));
        QVERIFY(here);
        // A file still to be written has the same identity as the existing folder above it, so
        // reservations for both count against one volume.
        QCOMPARE(waitTask(DiskSpaceService::volumeIdentityAt(dir.path())), here);
        const DiskVolumes volumes;
        QCOMPARE(waitTask(volumes.volumeIdentityAt(missing)), here);
        QVERIFY(waitTask(volumes.freeBytesAt(missing)));
    }

    void aLedgerNeedsBothProbes()
    {
        const auto volumes = std::make_shared<const DiskVolumes>();
        // The empty braces pass a null probe. The constructor must refuse it at once and name the
        // part that is absent.
        QVERIFY(namesMissingPort(missingPortMessage([&] { DiskSpaceReservationLedger ledger({}, volumes); }),
                                 QStringLiteral("volume identity probe")));
        QVERIFY(namesMissingPort(missingPortMessage([&] { DiskSpaceReservationLedger ledger(volumes, {}); }),
                                 QStringLiteral("free space probe")));
    }
};

KORVEL_TEST_CLASS(DiskSpaceTest);
#include "tst_disk_space.moc"
