#include "core/platform/monotonic_clock.h"
#include "fake_cookie_leases.h"
#include "fake_intake_ports.h"
#include "features/url_intake/data/download_road.h"
#include "features/vault/presentation/vault_notifier.h"
#include "features/vault/wiring/dialog_vault_download_outputs.h"
#include "scripted_vault_dialogs.h"
#include "support/test_registry.h"
#include "vault_binding_fixture.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

using namespace Qt::Literals::StringLiterals;

// The queue a start sees; a start into the vault holds nothing back.
class IdleQueue final : public DownloadQueue {
public:
    QList<DownloadEntity> rows() const override { return {}; }
    void holdAutomaticDispatch() override {}
    void releaseAutomaticDispatch() override {}
    QCoro::Task<void> startNow(qint64) override { co_return; }
};

class RecordingNotices final : public StartNotices {
public:
    QStringList keys;
    void toast(ToastKind, const QString& key, const Arguments&) override { keys << key; }
};

// Creates each row through the download store, bound to the request's
// reservation; the quality named `refused` fails before its row.
class StoreStarter final : public DownloadStarter {
public:
    explicit StoreStarter(BindingFixture& fixture)
        : m_fixture(fixture) {}
    QString refused;
    std::function<void()> afterEachRow;

    QCoro::Task<Result<DownloadEntity>> start(StartDownloadRequest request) override {
        if (request.quality.qualityText == refused)
            co_return Result<DownloadEntity>::failure(AppException::download(u"refused"_s));
        const Result<DownloadEntity> made =
            m_fixture.create(request.savePath, request.vaultReservationId);
        if (afterEachRow)
            afterEachRow();
        co_return made;
    }

private:
    BindingFixture& m_fixture;
};

Quality qualityOf(const QString& text) {
    Quality quality;
    quality.qualityText = text;
    quality.encryptedUrl = u"ytdlp:best:mp4"_s;
    quality.mediaType = MediaType::video;
    return quality;
}

// A configured vault, locked, and the road whose starts into it reserve
// through the vault's own reservations on the fixture's database.
struct BatchStartFixture {
    BindingFixture f;
    std::shared_ptr<vault::VaultNotifier> notifier = f.container->readShared(vault::vaultNotifierProvider);
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<StoreStarter> starter = std::make_shared<StoreStarter>(f);
    std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
    std::shared_ptr<DownloadRoad> road;
    VideoInfo info;
    DownloadConfig config;

    BatchStartFixture() {
        dialogs->notifier = notifier;
        auto outputs = std::make_shared<vault::DialogVaultDownloadOutputs>(vault::DialogVaultDownloadOutputs::Deps{
            notifier, [d = dialogs] { return std::shared_ptr<vault::VaultDialogs>(d); },
            f.container->readShared(vault::vaultCapacityRepositoryProvider),
            f.container->readShared(vault::vaultPathsProvider)});
        FakeIntakePorts ports;
        ports.vault = outputs;
        ports.timers = std::make_shared<ManualTimerSource>(f.clock);
        ports.breaker = std::make_shared<CircuitBreakerService>(std::make_shared<SteadyMonotonicClock>());
        DownloadRoadPorts roadPorts = ports.roadPorts(starter, std::make_shared<FakeCookieLeases>(), notices);
        roadPorts.queue = std::make_shared<IdleQueue>();
        road = std::make_shared<DownloadRoad>(std::move(roadPorts));

        info.url = u"https://media.example.com/watch/1"_s;
        info.title = u"A clip"_s;
        config.savePathOverride = QString(VaultDownloadDestination::kMarker);
        config.selectedQualities = {qualityOf(u"1080p"_s), qualityOf(u"720p"_s), qualityOf(u"480p"_s)};
    }

    // The vault set up and locked again, as a start into it finds it.
    bool lockedVault() {
        if (!QTest::qWaitFor([this] { return notifier->state().kind == vault::VaultState::Kind::setupRequired; }))
            return false;
        waitTask(notifier->setup(vault::VaultUnlockMode::passphrase, typedSecret(u"correct horse"_s)));
        waitTask(notifier->lock());
        return notifier->state().kind == vault::VaultState::Kind::locked;
    }
    bool start(ContinueTest canContinue = {}) {
        return waitTask(road->startDownloadWithConfig(info, config, {}, {}, SettingsState{}, std::move(canContinue)));
    }
    qint64 count(const QString& where) {
        return f.vault.integer(u"SELECT COUNT(*) FROM vault_capacity_reservations WHERE "_s + where);
    }
};

} // namespace

class TstVaultBatchStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every output of one start shares one unlock and one lease; each row is
    // made in its own reservation's inbox folder and bound to it.
    void theOutputsOfOneStartAreReservedTogether() {
        BatchStartFixture s;
        QVERIFY(s.lockedVault());
        s.dialogs->unlockSecret = u"correct horse"_s;
        QVERIFY(s.start());
        QCOMPARE(s.dialogs->opened, QStringList{u"unlock"_s});
        QCOMPARE(s.count(u"1 = 1"_s), 3);
        QCOMPARE(s.f.vault.integer(u"SELECT COUNT(DISTINCT lease_id) FROM vault_capacity_reservations"_s), 1);
        QCOMPARE(s.count(u"download_id IS NOT NULL AND phase = 'reserved' AND kind = 'directDownload'"_s), 3);
        const auto paths = s.f.container->readShared(vault::vaultPathsProvider);
        for (const QString& id : {u"1"_s, u"2"_s, u"3"_s}) {
            const QString reservation =
                s.f.vault.text(u"SELECT id FROM vault_capacity_reservations WHERE download_id = ?1"_s, {id.toLongLong()});
            QCOMPARE(s.f.vault.text(u"SELECT save_path FROM downloads WHERE id = ?1"_s, {id.toLongLong()}),
                     paths->reservationInboxDir(reservation));
        }
    }

    // What no row took is given back: the output whose start failed, and the
    // outputs after the start was given up; a cancelled unlock reserves nothing.
    void unusedReservationsAreReleased_data() {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("givenUpAfter");
        QTest::addColumn<int>("bound");
        QTest::newRow("one output fails") << u"720p"_s << -1 << 2;
        QTest::newRow("given up after the first row") << QString() << 1 << 1;
    }
    void unusedReservationsAreReleased() {
        QFETCH(QString, refused);
        QFETCH(int, givenUpAfter);
        QFETCH(int, bound);
        BatchStartFixture s;
        QVERIFY(s.lockedVault());
        s.dialogs->unlockSecret = u"correct horse"_s;
        s.starter->refused = refused;
        int rows = 0;
        s.starter->afterEachRow = [&rows] { ++rows; };
        QVERIFY(s.start([&] { return givenUpAfter < 0 || rows < givenUpAfter; }));
        QTRY_COMPARE(s.count(u"1 = 1"_s), qint64(bound));
        QCOMPARE(s.count(u"download_id IS NOT NULL"_s), qint64(bound));
        QCOMPARE(s.f.vault.integer(u"SELECT COUNT(*) FROM downloads"_s), qint64(bound));
    }

    void aCancelledUnlockStartsNothingAndSaysSo() {
        BatchStartFixture s;
        QVERIFY(s.lockedVault());
        QVERIFY(!s.start());
        QCOMPARE(s.dialogs->opened, QStringList{u"unlock"_s});
        QCOMPARE(s.count(u"1 = 1"_s), 0);
        QCOMPARE(s.f.vault.integer(u"SELECT COUNT(*) FROM downloads"_s), 0);
        QCOMPARE(s.notices->keys, QStringList{u"vault.downloadNeedsUnlock"_s});
    }
};

KORVEL_TEST_CLASS(TstVaultBatchStart);
#include "tst_vault_batch_start.moc"
