#include "core/platform/monotonic_clock.h"
#include "fake_cookie_leases.h"
#include "fake_intake_ports.h"
#include "features/vault/wiring/vault_store_providers.h"
#include "home_road_fixture.h"
#include "features/download_submission/data/download_road.h"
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
    DownloadRecords rows() const override { return {}; }
    void holdAutomaticDispatch() override {}
    void releaseAutomaticDispatch() override {}
    QCoro::Task<void> startNow(qint64) override { co_return; }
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

// A configured vault on the fixture's database, and its side of a start
// into it behind scripted dialogs.
struct VaultSide {
    BindingFixture f;
    std::shared_ptr<vault::VaultNotifier> notifier = f.container->readShared(vault::vaultNotifierProvider);
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();

    VaultSide() { dialogs->notifier = notifier; }
    std::shared_ptr<VaultDownloadOutputs> outputs() {
        return std::make_shared<vault::DialogVaultDownloadOutputs>(vault::DialogVaultDownloadOutputs::Deps{
            notifier, [d = dialogs] { return std::shared_ptr<vault::VaultDialogs>(d); },
            f.container->readShared(vault::vaultCapacityRepositoryProvider),
            f.container->readShared(vault::vaultPathsProvider)});
    }
    // The vault set up and locked again, as a start into it finds it.
    bool lockedVault() {
        if (!QTest::qWaitFor([this] { return notifier->state().kind == vault::VaultState::Kind::setupRequired; }))
            return false;
        waitTask(notifier->setup(vault::VaultUnlockMode::passphrase, typedSecret(u"correct horse"_s)));
        waitTask(notifier->lock());
        return notifier->state().kind == vault::VaultState::Kind::locked;
    }
    // The vault unlocked, with a reservation store that refuses every insert
    // as `trigger` does.
    bool unlockedVaultThatRefuses(const QString& trigger) {
        if (!lockedVault())
            return false;
        waitTask(notifier->unlock(typedSecret(u"correct horse"_s)));
        f.vault.exec(u"CREATE TRIGGER refuse BEFORE INSERT ON vault_capacity_reservations BEGIN "_s + trigger +
                     u"; END"_s);
        return notifier->isUnlocked();
    }
    qint64 count(const QString& where) {
        return f.vault.integer(u"SELECT COUNT(*) FROM vault_capacity_reservations WHERE "_s + where);
    }
    // Each row's save path is its own reservation's inbox folder.
    bool rowsSitInTheirInboxes() {
        const auto paths = f.container->readShared(vault::vaultPathsProvider);
        const qint64 rows = f.vault.integer(u"SELECT COUNT(*) FROM downloads"_s);
        for (qint64 id = 1; id <= rows; ++id) {
            const QString reservation =
                f.vault.text(u"SELECT id FROM vault_capacity_reservations WHERE download_id = ?1"_s, {id});
            if (reservation.isEmpty() ||
                f.vault.text(u"SELECT save_path FROM downloads WHERE id = ?1"_s, {id}) !=
                    paths->reservationInboxDir(reservation))
                return false;
        }
        return true;
    }
};

// The road whose starts into the vault reserve through the vault's own
// reservations on the fixture's database.
struct BatchStartFixture : VaultSide {
    std::shared_ptr<StoreStarter> starter = std::make_shared<StoreStarter>(f);
    std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
    std::shared_ptr<DownloadRoad> road;
    VideoInfo info;
    DownloadConfig config;

    BatchStartFixture() {
        FakeIntakePorts ports;
        ports.vault = outputs();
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

    bool start(ContinueTest canContinue = {}) {
        return waitTask(road->startDownloadWithConfig(info, config, {}, {}, SettingsState{}, std::move(canContinue)));
    }
    // One item of the batch `lease`, planned with the fixture's configuration.
    BatchDownloadOutcome startItem(const QString& url, const QString& lease) {
        ExtractedItemStart item;
        item.url = url;
        item.info = info;
        item.info.url = url;
        item.preset = Result<FormatPresetExtended>::success(FormatPresetExtended{});
        item.plan = BatchDownloadPlan::forConfig(config);
        item.vaultLease = lease;
        const Result<BatchDownloadDecision> decided = waitTask(road->startExtracted(std::move(item), {}));
        return decided.isSuccess() ? decided.dataOrNull()->outcome : BatchDownloadOutcome::failed;
    }
};

// A batch of links from the home screen with the active preset saving into
// the vault: extraction answers from a table, and each row is created
// through the download store, bound to its request's reservation.
struct HomeBatchFixture : VaultSide {
    std::unique_ptr<FakeRoad> home;
    QStringList urls;
    // The link whose start fails before its row.
    QString refused;

    HomeBatchFixture() {
        home = std::make_unique<FakeRoad>([this](FakeIntakePorts& ports) { ports.vault = outputs(); });
        home->preset.currentConfig.saveToVault = true;
        home->starter->answer = [this](StartDownloadRequest request) { return createRow(std::move(request)); };
        for (const QString& name : {u"a.mp4"_s, u"b.mp4"_s, u"c.mp4"_s}) {
            const QString url = u"https://media.example.com/"_s + name;
            home->media.insert(url, media(url, {quality(u"720p"_s)}));
            urls << url;
        }
    }
    QCoro::Task<Result<DownloadEntity>> createRow(StartDownloadRequest request) {
        if (request.videoInfo.url == refused)
            co_return Result<DownloadEntity>::failure(AppException::download(u"refused"_s));
        co_return f.create(request.savePath, request.vaultReservationId);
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
        QVERIFY(s.rowsSitInTheirInboxes());
    }

    // The items of one execution reserve their outputs under the batch's id,
    // one lease for all of them; another batch has a lease of its own.
    void theItemsOfOneBatchShareItsLease() {
        BatchStartFixture s;
        QVERIFY(s.lockedVault());
        s.dialogs->unlockSecret = u"correct horse"_s;
        s.config.selectedQualities = {qualityOf(u"1080p"_s), qualityOf(u"720p"_s)};
        QCOMPARE(s.startItem(u"https://media.example.com/watch/1"_s, u"batch-1"_s), BatchDownloadOutcome::started);
        QCOMPARE(s.startItem(u"https://media.example.com/watch/2"_s, u"batch-1"_s), BatchDownloadOutcome::started);
        QCOMPARE(s.count(u"lease_id = 'batch-1' AND download_id IS NOT NULL"_s), 4);
        QCOMPARE(s.startItem(u"https://media.example.com/watch/3"_s, u"batch-2"_s), BatchDownloadOutcome::started);
        QCOMPARE(s.f.vault.integer(u"SELECT COUNT(DISTINCT lease_id) FROM vault_capacity_reservations"_s), 2);
        QCOMPARE(s.count(u"1 = 1"_s), 6);
        QVERIFY(s.rowsSitInTheirInboxes());
    }

    // A batch of links asks for one unlock and reserves every item's output
    // under one lease; the output of an item whose start failed is given back.
    void aBatchOfLinksIsOneUnlockAndOneLease_data() {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<qint64>("bound");
        QTest::newRow("every item starts") << QString() << qint64(3);
        QTest::newRow("the second item fails") << u"https://media.example.com/b.mp4"_s << qint64(2);
    }
    void aBatchOfLinksIsOneUnlockAndOneLease() {
        QFETCH(QString, refused);
        QFETCH(qint64, bound);
        HomeBatchFixture s;
        QVERIFY(s.lockedVault());
        s.dialogs->unlockSecret = u"correct horse"_s;
        s.refused = refused;
        s.home->runBatch(s.urls);
        QCOMPARE(s.dialogs->opened, QStringList{u"unlock"_s});
        QTRY_COMPARE(s.count(u"1 = 1"_s), bound);
        QCOMPARE(s.f.vault.integer(u"SELECT COUNT(DISTINCT lease_id) FROM vault_capacity_reservations"_s), 1);
        QCOMPARE(s.count(u"download_id IS NOT NULL AND phase = 'reserved'"_s), bound);
        QCOMPARE(s.f.vault.integer(u"SELECT COUNT(*) FROM downloads"_s), bound);
        QVERIFY(s.rowsSitInTheirInboxes());
    }

    // A batch whose unlock is cancelled starts none of its items and says so.
    void aBatchWithACancelledUnlockStartsNothing() {
        HomeBatchFixture s;
        QVERIFY(s.lockedVault());
        s.home->runBatch(s.urls);
        QCOMPARE(s.dialogs->opened, QStringList{u"unlock"_s});
        QCOMPARE(s.count(u"1 = 1"_s), 0);
        QCOMPARE(s.f.vault.integer(u"SELECT COUNT(*) FROM downloads"_s), 0);
        QVERIFY(s.home->notices->toastKeys().contains(u"vault.downloadNeedsUnlock"_s));
        QVERIFY(s.home->prompter->toasts.isEmpty());
        const auto& session = s.home->downloads->state().activePlaylist;
        QVERIFY(!session || !session->isActive);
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

    // An unlocked vault whose store refuses the reservation starts nothing
    // and shows the refusal's code, from a single start and from a batch.
    void aRefusedReservationSaysWhy_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("code");
        QTest::newRow("a constraint") << u"SELECT RAISE(ABORT, 'taken')"_s << u"reservation_unique_conflict"_s;
        QTest::newRow("a storage failure") << u"SELECT * FROM missing_table"_s
                                           << u"vault_capacity_storage_unavailable"_s;
    }
    void aRefusedReservationSaysWhy() {
        QFETCH(QString, trigger);
        QFETCH(QString, code);
        {
            BatchStartFixture s;
            QVERIFY(s.unlockedVaultThatRefuses(trigger));
            QVERIFY(!s.start());
            QVERIFY(s.dialogs->opened.isEmpty());
            QCOMPARE(s.notices->toastKeys(), QStringList{u"vault.actionFailed"_s});
            QCOMPARE(s.notices->toasts.first().arguments.value(u"code"_s), code);
            QCOMPARE(s.f.vault.integer(u"SELECT COUNT(*) FROM downloads"_s), 0);
        }
        HomeBatchFixture s;
        QVERIFY(s.unlockedVaultThatRefuses(trigger));
        s.home->runBatch(s.urls);
        QTRY_VERIFY(std::any_of(s.home->notices->toasts.cbegin(), s.home->notices->toasts.cend(),
                                [&code](const auto& shown) {
                                    return shown.key == u"vault.actionFailed"_s &&
                                           shown.kind == ToastKind::error &&
                                           shown.arguments.value(u"code"_s) == code;
                                }));
        QVERIFY(!s.home->notices->toastKeys().contains(u"vault.downloadNeedsUnlock"_s));
        QVERIFY(s.home->prompter->toasts.isEmpty());
        QCOMPARE(s.count(u"1 = 1"_s), 0);
        QCOMPARE(s.f.vault.integer(u"SELECT COUNT(*) FROM downloads"_s), 0);
    }

    void aCancelledUnlockStartsNothingAndSaysSo() {
        BatchStartFixture s;
        QVERIFY(s.lockedVault());
        QVERIFY(!s.start());
        QCOMPARE(s.dialogs->opened, QStringList{u"unlock"_s});
        QCOMPARE(s.count(u"1 = 1"_s), 0);
        QCOMPARE(s.f.vault.integer(u"SELECT COUNT(*) FROM downloads"_s), 0);
        QCOMPARE(s.notices->toastKeys(), QStringList{u"vault.downloadNeedsUnlock"_s});
    }
};

KORVEL_TEST_CLASS(TstVaultBatchStart);
#include "tst_vault_batch_start.moc"
