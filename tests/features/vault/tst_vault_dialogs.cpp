/*
 * Drives the setup and unlock controllers, ensureVaultUnlocked and the dialog-backed download
 * outputs without showing a window. A fixture joins one key service, one notifier, scripted
 * dialogs and a fake save dialog, so an answer set by a test travels through a controller or
 * dialog into the notifier, and the test then reads the state, error or database row that results.
 * Tests that need an existing vault configure it before they ask for the notifier. The wait after
 * wrong secrets and the idle lock are moved on by hand through the fixture's clock and timers.
 */
#include "core/ui/app_file_picker.h"
#include "features/vault/presentation/vault_dialogs.h"
#include "features/vault/presentation/vault_setup_controller.h"
#include "features/vault/presentation/vault_unlock_controller.h"
#include "features/vault/wiring/dialog_vault_download_outputs.h"
#include "support/fake_file_dialogs.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "support/unprivileged_rerun.h"
#include "scripted_vault_dialogs.h"
#include "vault_notifier_fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace korvel;
using namespace korvel::vault;
using namespace korvel::test;

namespace {

// The notifier is made on first use and not in the constructor, so a test can configure the vault
// first and then see how a notifier starts on it.
struct DialogFixture : VaultNotifierFixture {
    std::shared_ptr<MemoryDeviceSecrets> secrets = std::make_shared<MemoryDeviceSecrets>();
    std::shared_ptr<VaultNotifier> made;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<FakeFileDialogs> saveDialog = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<AppFilePicker> files = std::make_shared<AppFilePicker>(saveDialog);

    // Sets the inherited key service to one over these secrets and the fixture's clock. The clock
    // has to be the shared one, or advancing it in a test would not end the wait after wrong
    // attempts. With pinAvailable false the secrets report sealing as unavailable, and the setup
    // controller then offers no PIN.
    explicit DialogFixture(bool pinAvailable = true) {
        secrets->sealingUnavailable = !pinAvailable;
        keys = std::make_shared<VaultKeyService>(vault.paths, secrets, clock, kFastVaultKdf);
    }
    std::shared_ptr<VaultNotifier> live() {
        // Repeated calls give the same notifier. The scripted dialogs are pointed at it here, so a
        // test that uses them must call live() before it opens one.
        if (!made)
            made = notifier();
        dialogs->notifier = made;
        return made;
    }
    std::unique_ptr<VaultSetupController> setupController() {
        auto controller = std::make_unique<VaultSetupController>(live(), keys, files);
        // The lambda takes a plain pointer because the unique_ptr is returned to the caller. It
        // runs only inside qWaitFor, while the controller is still owned here.
        const VaultSetupController* checking = controller.get();
        // The PIN check ends in a later turn of the event loop, so pinAvailable() and pinMode()
        // are read only after this wait. QVERIFY returns without a value on failure, which does
        // not fit a function that returns a pointer; qFail records the failure and lets the
        // function go on.
        if (!QTest::qWaitFor([checking] { return checking->pinCheckDone(); }))
            QTest::qFail("the PIN check never ended", __FILE__, __LINE__);
        return controller;
    }
};

// The expected error carries the limit as well as the message key, so a row fails if a PIN is
// measured against the passphrase's minimum.
VaultDialogError tooShort(int min) {
    return VaultDialogError::text(QStringLiteral("vault.tooShort"), {{QStringLiteral("min"), min}});
}

} // namespace

class TstVaultDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The minimum is 4 for a PIN and 8 for a passphrase; the first two rows are one character
    // below each.
    void setupRefusesBeforeItStarts_data() {
        QTest::addColumn<bool>("pin");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<VaultDialogError>("error");
        QTest::newRow("PIN of 3") << true << "123"
                                  << "123" << tooShort(4);
        QTest::newRow("passphrase of 7") << false << "abcdefg"
                                         << "abcdefg" << tooShort(8);
        // Seven spaces are one short of 8 and also differ from the empty confirmation. The length
        // error is the one shown.
        QTest::newRow("blanks count") << false << "       "
                                      << "" << tooShort(8);
        // Both faults are present, 2 characters and no match, so this row fixes the order of the
        // checks.
        QTest::newRow("length before match") << true << "12"
                                             << "99" << tooShort(4);
        // Both texts have 13 characters and differ in the last one, so only the comparison can
        // refuse them.
        QTest::newRow("mismatch") << false << "correct horse"
                                  << "correct horsf"
                                  << VaultDialogError::text(QStringLiteral("vault.mismatch"));
    }
    void setupRefusesBeforeItStarts() {
        QFETCH(bool, pin);
        QFETCH(QString, secret);
        QFETCH(QString, confirmation);
        QFETCH(VaultDialogError, error);
        DialogFixture f;
        const auto controller = f.setupController();
        controller->choosePin(pin);
        controller->create(secret, confirmation);
        // Nothing is awaited between create() and these checks: a refusal is set within the call
        // itself, before any work that would make the controller busy or touch the key service.
        QCOMPARE(controller->error(), error);
        QVERIFY(!controller->busy());
        QVERIFY(!controller->hasResult());
        QVERIFY(!f.keys->isConfigured());
    }

    void withoutTheKeyringThePassphraseIsChosen() {
        DialogFixture f(false);
        const auto controller = f.setupController();
        QVERIFY(!controller->pinAvailable());
        QVERIFY(!controller->pinMode());
        // Asking for a PIN that cannot be sealed is ignored, not reported; the mode stays on
        // passphrase.
        controller->choosePin(true);
        QVERIFY(!controller->pinMode());
    }

    // Finishing needs two things, a saved file and the tick. The test tries the tick alone, then
    // the file alone, then both.
    void theRecoveryStepClosesOnlyWhenSavedAndTicked() {
        DialogFixture f;
        const auto controller = f.setupController();
        QVERIFY(controller->pinMode());
        waitTask(controller->runCreate(typedSecret(QStringLiteral("4821"))));
        QVERIFY(controller->hasResult());
        QVERIFY(f.made->isUnlocked());
        QCOMPARE(controller->recoveryCode().size(), 23);
        controller->setRecoveryConfirmed(true);
        QVERIFY(!controller->canFinish());
        // The tick is taken back so that the save below is first judged without it.
        controller->setRecoveryConfirmed(false);

        // A cancelled save dialog writes nothing.
        QVERIFY(!waitTask(controller->chooseAndSaveRecoveryFile()));
        QVERIFY(!controller->recoveryFileSaved());
        const QString target = f.vault.path(QStringLiteral("recovery.json"));
        // With no path set, the fake dialog above answered as a cancelled one. From here it
        // answers with this target.
        f.saveDialog->path = target;
        QVERIFY(waitTask(controller->chooseAndSaveRecoveryFile()));
        QVERIFY(controller->recoveryFileSaved());
        QCOMPARE(f.saveDialog->requests.back().suggestedName, QStringLiteral("korvel-vault-recovery.json"));
        QVERIFY(!controller->canFinish());
        controller->setRecoveryConfirmed(true);
        QVERIFY(controller->canFinish());
        // The recovery file may be read and written by its owner and by nobody else.
        QCOMPARE(vaultModeOf(target), QStringLiteral("600"));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.size() > 0);
        // A second save writes the file again over the first.
        QVERIFY(waitTask(controller->runSaveRecoveryFile(target)));
    }

    void aRecoveryFileThatCannotBeWrittenStaysUnsaved() {
        // Root ignores permission bits and could write into the read-only folder, so this test has
        // to run as an ordinary user.
        KORVEL_RUN_UNPRIVILEGED();
        DialogFixture f;
        const auto controller = f.setupController();
        waitTask(controller->runCreate(typedSecret(QStringLiteral("correct horse"))));
        QVERIFY(controller->hasResult());
        const QString readOnly = f.vault.path(QStringLiteral("sealed"));
        QVERIFY(QDir().mkpath(readOnly));
        // Read and execute still let the folder be entered and listed, but no entry can be created
        // in it. The save therefore fails, while the isEmpty() check at the end can still look
        // inside.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(!waitTask(controller->runSaveRecoveryFile(readOnly + QStringLiteral("/recovery.json"))));
        QVERIFY(!controller->recoveryFileSaved());
        // The tick cannot stand in for the file that was not saved.
        controller->setRecoveryConfirmed(true);
        QVERIFY(!controller->canFinish());
        QVERIFY(QDir(readOnly).isEmpty());
    }

    // The vault is configured before the controller asks to create one. The refusal must leave the
    // controller usable: no longer busy, and ready for another try.
    void aRefusedSetupShowsItsCode() {
        DialogFixture f;
        f.configure();
        const auto notifier = f.live();
        VaultSetupController controller(notifier, f.keys, f.files);
        QTRY_VERIFY(controller.pinCheckDone());
        waitTask(controller.runCreate(typedSecret(QStringLiteral("correct horse"))));
        QCOMPARE(controller.error(), VaultDialogError::code(QStringLiteral("already_configured")));
        QVERIFY(!controller.busy());
        QVERIFY(controller.canCreate());
    }

    // Follows one vault through an empty entry, three wrong secrets, a refused right one and a
    // successful unlock, all on the same controller.
    void unlockLinesFollowTheVaultState() {
        DialogFixture f;
        f.configure();
        const auto notifier = f.live();
        VaultUnlockController controller(notifier);
        QSignalSpy unlocked(&controller, &VaultUnlockController::unlocked);
        QVERIFY(!controller.error().shown());
        // An empty entry leaves the vault locked, with no code in the state.
        controller.unlock(QString());
        QCOMPARE(notifier->state(), VaultState::locked());
        // The third wrong try still reports a wrong secret. The wait it causes shows only at the
        // next attempt.
        for (int i = 0; i < 3; ++i)
            waitTask(controller.runUnlock(typedSecret(QStringLiteral("wrong"))));
        QCOMPARE(controller.error(), VaultDialogError::text(QStringLiteral("vault.wrongSecret")));
        // During the wait even the right passphrase is turned down, with the 3 seconds left in the
        // message. Once the clock has moved by 3 the same text opens the vault, and unlocked fires
        // for that attempt alone.
        waitTask(controller.runUnlock(typedSecret(QStringLiteral("correct horse"))));
        QCOMPARE(controller.error(),
                 VaultDialogError::text(QStringLiteral("vault.throttled"), {{QStringLiteral("seconds"), 3}}));
        QCOMPARE(unlocked.size(), 0);
        f.clock->advance(std::chrono::seconds(3));
        waitTask(controller.runUnlock(typedSecret(QStringLiteral("correct horse"))));
        QCOMPARE(unlocked.size(), 1);
        QVERIFY(!controller.error().shown());
    }

    void ensureVaultUnlockedShowsWhatTheStateNeeds() {
        {
            DialogFixture checking;
            // Before its first turn of the event loop the state is still checking.
            auto notifier = std::make_shared<VaultNotifier>(
                VaultNotifier::Deps{checking.keys, nullptr, checking.timers, []() -> QCoro::Task<> { co_return; }});
            QCOMPARE(notifier->state().kind, VaultState::Kind::checking);
            // While the state is checking, the call gives no state back and opens no dialog, since
            // it is not yet known which one would fit.
            QCOMPARE(waitTask(ensureVaultUnlocked(notifier, checking.dialogs)), std::nullopt);
            QVERIFY(checking.dialogs->opened.isEmpty());
        }
        DialogFixture fresh;
        fresh.live();
        fresh.dialogs->setupSecret = QStringLiteral("correct horse");
        const auto afterSetup = waitTask(ensureVaultUnlocked(fresh.made, fresh.dialogs));
        QVERIFY(afterSetup && afterSetup->kind == VaultState::Kind::unlocked);
        QCOMPARE(fresh.dialogs->opened, QStringList{QStringLiteral("setup")});

        DialogFixture locked;
        locked.configure();
        locked.live();
        // The unlock dialog opens but has no secret to enter, so the vault stays locked and the
        // result is empty.
        QCOMPARE(waitTask(ensureVaultUnlocked(locked.made, locked.dialogs)), std::nullopt);
        // A dialog that cannot be shown also ends in an empty result. It is not added to the
        // opened list, which still has one entry after two calls.
        locked.dialogs->shown = false;
        QCOMPARE(waitTask(ensureVaultUnlocked(locked.made, locked.dialogs)), std::nullopt);
        QCOMPARE(locked.dialogs->opened, QStringList{QStringLiteral("unlock")});
        locked.dialogs->shown = true;
        locked.dialogs->unlockSecret = QStringLiteral("correct horse");
        QVERIFY(waitTask(ensureVaultUnlocked(locked.made, locked.dialogs)));
        // Unlocked, it asks nothing and restarts the idle lock.
        locked.timers->advance(std::chrono::seconds(200));
        QVERIFY(waitTask(ensureVaultUnlocked(locked.made, locked.dialogs)));
        // By now 499 seconds have passed since the unlock but only 299 since the last call, and
        // the vault is still open.
        locked.timers->advance(std::chrono::seconds(299));
        QVERIFY(locked.made->isUnlocked());
        // Both entries are unlock dialogs, one dismissed and one answered; the call on the open
        // vault added none.
        QCOMPARE(locked.dialogs->opened.size(), 2);
    }

    void aStartIntoTheVaultReservesOneInboxFolderPerOutput() {
        DialogFixture f;
        f.configure();
        f.live();
        auto outputs = std::make_shared<DialogVaultDownloadOutputs>(DialogVaultDownloadOutputs::Deps{
            f.made, [dialogs = f.dialogs] { return std::shared_ptr<VaultDialogs>(dialogs); }, f.capacity,
            f.vault.paths});
        // The scripted dialog has no secret yet, so the vault stays locked, and no row may be left
        // behind by the attempt.
        QCOMPARE(waitTask(outputs->reserve(2, QStringLiteral("batch-1"))), VaultOutputReservation::stayedLocked());
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT COUNT(*) FROM vault_capacity_reservations")), 0);

        f.dialogs->unlockSecret = QStringLiteral("correct horse");
        const QList<VaultOutputFolder> reserved = waitTask(outputs->reserve(2, QStringLiteral("batch-1"))).folders;
        QCOMPARE(reserved.size(), 2);
        for (const VaultOutputFolder& output : reserved) {
            // Each folder is derived from its reservation's id, so two outputs of one batch cannot
            // share a folder.
            QCOMPARE(output.folder, f.vault.paths->reservationInboxDir(output.reservationId));
            QVERIFY(VaultDownloadDestination::isInboxPath(output.folder, f.vault.paths->inboxDir()));
        }
        QCOMPARE(f.vault.integer(QStringLiteral(
                     "SELECT COUNT(*) FROM vault_capacity_reservations WHERE phase = 'reserved'"
                     " AND lease_id = 'batch-1'")),
                 2);
        // The count covers rows in every phase, so a fall from 2 to 1 means the unused reservation
        // is removed and not just marked.
        waitTask(outputs->releaseUnused({reserved.first()}));
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT COUNT(*) FROM vault_capacity_reservations")), 1);
        // Asking for no outputs is granted with an empty list, which differs from a vault that
        // stayed locked.
        QCOMPARE(waitTask(outputs->reserve(0, QStringLiteral("batch-1"))), VaultOutputReservation::granted({}));
    }
};

KORVEL_TEST_CLASS(TstVaultDialogs);
#include "tst_vault_dialogs.moc"
