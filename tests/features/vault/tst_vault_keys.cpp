/*
 * Drives the key service through setup, unlock, lock and reset, and checks both what it returns
 * and what it leaves in the key store file. Each test builds its own fixture, so keys, device
 * secrets and time carry nothing over between tests. The clock moves only when it is advanced,
 * which lets waits be checked to the millisecond without sleeping. Some tests edit the key store
 * between calls, which works because unlocking reads the file again. Helpers turn refusals into
 * plain strings, so one comparison covers success and failure alike.
 */
#include "core/utils/json.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_key_service.h"
#include "support/manual_clock.h"
#include "support/memory_secrets.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "vault_test_support.h"

#include <QRegularExpression>
#include <QTest>

using namespace korvel;
using namespace korvel::vault;
using namespace korvel::test;

namespace {

// The order of the members matters: keys is built from vault.paths, secrets and clock, and members
// are initialised in the order they are declared, so it has to come after them. The fixture and
// the service share the same secrets and clock objects, so a change made through the fixture
// reaches the service at once.
struct KeyFixture {
    VaultFixture vault;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemoryDeviceSecrets> secrets = std::make_shared<MemoryDeviceSecrets>();
    std::shared_ptr<VaultKeyService> keys = std::make_shared<VaultKeyService>(vault.paths, secrets, clock, kFastVaultKdf);

    // Parses the file afresh at each call, so a check sees what was written to disk and not what
    // the service holds in memory.
    Json store() const { return Json::parse(readFile(vault.paths->keyStoreFile()).toStdString()); }
    // The refusal's text: an auth or setup code, "wait <n>" or "unlocked".
    QString attempt(const QString& secret) {
        try {
            waitTask(keys->unlock(typedSecret(secret)));
        } catch (const VaultAuthException& e) {
            return e.code();
        } catch (const VaultThrottledException& e) {
            return QStringLiteral("wait %1").arg(e.seconds());
        }
        // Reached only when the unlock threw nothing. An exception of another type passes through
        // and fails the test, instead of being taken for a refusal.
        return QStringLiteral("unlocked");
    }
};

// Moves the manual clock on by a second at each reading, as time passes
// while a secret is checked.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(std::shared_ptr<ManualClock> clock)
        : m_clock(std::move(clock)) {}
    Instant now() const override {
        // Advancing before reading puts the first reading one second past the shared clock and
        // makes each later one differ from the last. The pointer is const in this method but the
        // clock behind it is not, so a const method can move it.
        m_clock->advance(std::chrono::seconds(1));
        return m_clock->now();
    }

private:
    std::shared_ptr<ManualClock> m_clock;
};

// Returns the refusal's code or "set up", so a data row can name either outcome with one string.
QString vaultSetupFailure(VaultKeyService& keys, VaultUnlockMode mode, const QString& secret) {
    try {
        waitTask(keys.setup(mode, typedSecret(secret)));
    } catch (const VaultSetupException& e) {
        return e.code();
    }
    return QStringLiteral("set up");
}

} // namespace

class TstVaultKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void setupWritesTheKeyStoreAndUnlocks() {
        KeyFixture f;
        QVERIFY(!f.keys->isConfigured());
        const VaultSetupResult result = waitTask(f.keys->setup(VaultUnlockMode::passphrase, typedSecret(QStringLiteral("long enough"))));
        QVERIFY(f.keys->isConfigured());
        QVERIFY(f.keys->masterKey());
        const QByteArray key = keyBytes(*f.keys->masterKey());
        QCOMPARE(key.size(), 32);
        // A single space would fail this: the store is written as compact JSON, with no
        // indentation or gap after a colon.
        QVERIFY(!readFile(f.vault.paths->keyStoreFile()).contains(' '));
        QStringList members;
        // The parsed store needs a name of its own, because items() only refers to it. Looping
        // over f.store().items() could leave the loop reading a temporary that is already
        // destroyed.
        const Json written = f.store();
        for (const auto& item : written.items())
            members << QString::fromStdString(item.key());
        // The list is compared in order, so the members must be written in this sequence and none
        // may be added without changing it here.
        QCOMPARE(members, (QStringList{"v", "mode", "wrapped", "failedAttempts", "lastFailedAtMs"}));
        QVERIFY(f.store()["mode"] == "passphrase");
        QVERIFY(f.store()["lastFailedAtMs"].is_null());
        // The new passphrase is long enough, so the refusal comes from the existing key store and
        // not from the secret. Replacing the store here would lose the key that opens the vault.
        QCOMPARE(vaultSetupFailure(*f.keys, VaultUnlockMode::passphrase, QStringLiteral("another one")),
                 QStringLiteral("already_configured"));

        // The recovery file opens the same key with the recovery code typed loosely.
        QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-HJKMNP-TV-Z]{5}-){3}[0-9A-HJKMNP-TV-Z]{5}$"))
                    .match(result.recoveryCode)
                    .hasMatch());
        const Json recovery = Json::parse(result.recoveryFile.toStdString());
        QVERIFY(recovery["type"] == "korvel.vault.recovery");
        // The code is four groups of five characters joined by hyphens. Typed in lower case with
        // spaces for hyphens, it must still normalise to the same 20 characters in upper case.
        const QString typed = result.recoveryCode.toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
        QCOMPARE(VaultKeyService::normalizeRecoveryCode(typed), QString(result.recoveryCode).remove(QLatin1Char('-')));
        const QByteArray recoveryWrapped =
            QByteArray::fromBase64(QByteArray::fromStdString(recovery["wrapped"].get<std::string>()));
        // Unwraps with the normalised recovery code and the recovery file's own wrapped key,
        // without the passphrase or the key store, and must arrive at the very bytes that setup
        // unlocked.
        QCOMPARE(keyBytes(SoftwareVaultCryptoService::unwrapMasterKey(
                     typedSecret(VaultKeyService::normalizeRecoveryCode(typed)), recoveryWrapped)),
                 key);

        // Locking frees the key that the unlocked state shares.
        const std::shared_ptr<const SecretBytes> shared = f.keys->masterKey();
        f.keys->lock();
        // A second lock finds no key to free and must pass quietly.
        f.keys->lock();
        QVERIFY(!f.keys->masterKey());
        // The pointer taken before the lock is still valid, but the bytes behind it are gone. Code
        // that keeps the pointer across a lock must therefore expect an empty key.
        QVERIFY(shared->isEmpty());
        QCOMPARE(keyBytes(*waitTask(f.keys->unlock(typedSecret(QStringLiteral("long enough"))))), key);
    }

    // Each minimum is tried on both sides: 4 passes and 3 fails for a PIN, 8 passes and 7 fails
    // for a passphrase. The passphrase rows use digits only, so length alone decides.
    void secretLengths_data() {
        QTest::addColumn<bool>("pin");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("pin of 4") << true << QStringLiteral("1234") << QStringLiteral("set up");
        QTest::newRow("pin of 3") << true << QStringLiteral("123") << QStringLiteral("secret_too_short");
        QTest::newRow("passphrase of 8") << false << QStringLiteral("12345678") << QStringLiteral("set up");
        QTest::newRow("passphrase of 7") << false << QStringLiteral("1234567") << QStringLiteral("secret_too_short");
    }
    void secretLengths() {
        QFETCH(bool, pin);
        QFETCH(QString, secret);
        QFETCH(QString, outcome);
        KeyFixture f;
        QCOMPARE(vaultSetupFailure(*f.keys, pin ? VaultUnlockMode::pin : VaultUnlockMode::passphrase, secret), outcome);
        // A refused setup must leave no key store behind, or the next attempt would be turned away
        // as already configured.
        QCOMPARE(f.keys->isConfigured(), outcome == QStringLiteral("set up"));
    }

    void pinNeedsTheSealedDeviceSecret() {
        KeyFixture f;
        // With sealing switched off, the availability check and setup must agree: the first says
        // no, and the second refuses without writing a key store.
        f.secrets->sealingUnavailable = true;
        QVERIFY(!waitTask(f.keys->isPinModeAvailable()));
        QCOMPARE(vaultSetupFailure(*f.keys, VaultUnlockMode::pin, QStringLiteral("2468")),
                 QStringLiteral("secure_storage_unavailable"));
        QVERIFY(!f.keys->isConfigured());

        KeyFixture g;
        waitTask(g.keys->setup(VaultUnlockMode::pin, typedSecret(QStringLiteral("2468"))));
        QVERIFY(g.secrets->values.contains(VaultKeyService::kDeviceSecretKey));
        // The probe entry must not stay in the secrets once setup is done; only the device secret
        // has a reason to remain.
        QVERIFY(!g.secrets->values.contains(QStringLiteral("_kvl_vault_probe")));
        g.keys->lock();
        QCOMPARE(g.attempt(QStringLiteral("2468")), QStringLiteral("unlocked"));
        // Without the device secret the PIN alone opens nothing, and no attempt is counted.
        g.secrets->values.clear();
        // The vault is still unlocked from the previous attempt, yet this one is refused.
        // Unlocking looks for the device secret each time and does not answer from the key already
        // in memory.
        QCOMPARE(g.attempt(QStringLiteral("2468")), QStringLiteral("device_secret_missing"));
        QVERIFY(g.store()["failedAttempts"] == 0);
    }

    void pinModeNeedsAKeyring() {
        // A credential store that has no keyring refuses the device secret.
        VaultFixture vault;
        const auto store = std::make_shared<MemorySecrets>();
        const auto keys = std::make_shared<VaultKeyService>(
            vault.paths, std::make_shared<CredentialVaultDeviceSecretStore>(store), std::make_shared<ManualClock>(),
            kFastVaultKdf);
        QVERIFY(!waitTask(keys->isPinModeAvailable()));
        QCOMPARE(vaultSetupFailure(*keys, VaultUnlockMode::pin, QStringLiteral("2468")),
                 QStringLiteral("secure_storage_unavailable"));
        // The refusal leaves nothing in the credential store either, neither a device secret nor a
        // leftover of the check.
        QVERIFY(store->values.isEmpty());
        QVERIFY(!keys->isConfigured());
    }

    // A wrong secret's time is when it was found wrong, after the check, so
    // a slow check does not shorten the wait that follows.
    void aWrongSecretCountsFromItsVerdict() {
        KeyFixture f;
        waitTask(f.keys->setup(VaultUnlockMode::passphrase, typedSecret(QStringLiteral("correct horse"))));
        f.keys->lock();
        // A service keeps the clock it was built with, so a second one is made over the same paths
        // and secrets. It knows of the vault only through the key store that the first one wrote.
        const auto keys = std::make_shared<VaultKeyService>(
            f.vault.paths, f.secrets, std::make_shared<SteppingClock>(f.clock), kFastVaultKdf);
        // The try's first reading, at its start, is a second on from here.
        const qint64 tryBegan = toMillisecondsSinceEpoch(f.clock->now()) + 1000;
        QVERIFY_THROWS_EXCEPTION(VaultAuthException,
                                 waitTask(keys->unlock(typedSecret(QStringLiteral("wrong")))));
        // With the shared clock at T, the try's first reading is T + 1000 ms, which is tryBegan. A
        // stored time that is strictly greater must come from a later reading, T + 2000 ms at the
        // earliest.
        QVERIFY(f.store()["lastFailedAtMs"].get<qint64>() > tryBegan);
    }

    void wrongSecretsAreThrottled() {
        KeyFixture f;
        waitTask(f.keys->setup(VaultUnlockMode::passphrase, typedSecret(QStringLiteral("correct horse"))));
        f.keys->lock();
        // The clock stands still here, so the second and third tries are checked at once: one or
        // two failures bring no wait.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.attempt(QStringLiteral("wrong")), QStringLiteral("wrong_secret"));
        QVERIFY(f.store()["failedAttempts"] == 3);
        QCOMPARE(f.store()["lastFailedAtMs"].get<qint64>(), toMillisecondsSinceEpoch(f.clock->now()));
        // Two seconds after the third; a throttled try changes nothing.
        const std::string before = f.store().dump();
        f.clock->advance(std::chrono::milliseconds(500));
        // Of the 2000 ms wait, 500 have passed and 1500 remain, which is rounded up to 2 seconds.
        // Even the right secret is turned away, so a caller learns nothing about it while the wait
        // runs.
        QCOMPARE(f.attempt(QStringLiteral("correct horse")), QStringLiteral("wait 2"));
        QCOMPARE(f.store().dump(), before);
        // Now exactly 2000 ms have passed since the third failure. The next try is checked, so the
        // wait ends at its last millisecond and not after it.
        f.clock->advance(std::chrono::milliseconds(1500));
        QCOMPARE(f.attempt(QStringLiteral("wrong")), QStringLiteral("wrong_secret"));
        // The fourth failure has just been counted, and no time has passed since, so the full 5
        // seconds are reported.
        QCOMPARE(f.attempt(QStringLiteral("wrong")), QStringLiteral("wait 5"));
        // Six rounds take the count from 4 to 10. Each first waits out the time due for the count
        // so far, since a throttled try would not raise it.
        for (int failures = 4; failures < 10; ++failures) {
            f.clock->advance(std::chrono::seconds(VaultKeyService::throttleSeconds(failures)));
            QCOMPARE(f.attempt(QStringLiteral("wrong")), QStringLiteral("wrong_secret"));
        }
        QCOMPARE(f.attempt(QStringLiteral("wrong")), QStringLiteral("wait 31"));
        QCOMPARE(VaultKeyService::throttleSeconds(50), 30);

        // A success clears the counters and keeps what else the store holds.
        Json store = f.store();
        // A member the service does not know stands in for whatever else the store may hold. The
        // success must rewrite the counters alone and carry this one through.
        store["extra"] = "kept";
        writeFile(f.vault.paths->keyStoreFile(), QByteArray::fromStdString(store.dump()));
        f.clock->advance(std::chrono::seconds(30));
        QCOMPARE(f.attempt(QStringLiteral("correct horse")), QStringLiteral("unlocked"));
        QVERIFY(f.store()["failedAttempts"] == 0);
        QVERIFY(f.store()["lastFailedAtMs"].is_null());
        QVERIFY(f.store()["extra"] == "kept");
    }

    void resetForgetsTheKeyStoreAndTheDeviceSecret() {
        KeyFixture f;
        // A reset with nothing set up has to finish without an error, and setup must still work
        // after it.
        waitTask(f.keys->reset());
        waitTask(f.keys->setup(VaultUnlockMode::pin, typedSecret(QStringLiteral("2468"))));
        const std::shared_ptr<const SecretBytes> shared = f.keys->masterKey();
        waitTask(f.keys->reset());
        // As with locking, a pointer taken before the reset sees its key emptied.
        QVERIFY(shared->isEmpty());
        QVERIFY(!f.keys->masterKey());
        QVERIFY(!f.keys->isConfigured());
        QVERIFY(f.secrets->values.isEmpty());
        // The vault can be set up anew.
        QCOMPARE(vaultSetupFailure(*f.keys, VaultUnlockMode::passphrase, QStringLiteral("long enough")),
                 QStringLiteral("set up"));
    }

    void unusableKeyStoresGiveACodeAndStay_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("code");
        QTest::newRow("truncated") << QByteArray("{\"v\":1,\"mode\":\"pass") << QStringLiteral("invalid_vault_key_store");
        // The text is well-formed JSON, so only its size can cause the refusal: 70000 bytes of
        // padding against a limit of 65536.
        QTest::newRow("over 64 KiB") << "{\"v\":1,\"pad\":\"" + QByteArray(70000, 'x') + "\"}"
                                     << QStringLiteral("invalid_vault_key_store");
        // A mode of the wrong type gets the same code as an unknown name, instead of an exception
        // from the JSON library.
        QTest::newRow("a number for the mode") << QByteArray("{\"v\":1,\"mode\":7,\"wrapped\":\"AA==\"}")
                                               << QStringLiteral("unknown_vault_unlock_mode");
        QTest::newRow("an unknown mode") << QByteArray("{\"v\":1,\"mode\":\"face\",\"wrapped\":\"AA==\"}")
                                         << QStringLiteral("unknown_vault_unlock_mode");
        QTest::newRow("no wrapped key") << QByteArray("{\"v\":1,\"mode\":\"passphrase\"}") << QStringLiteral("bad_format");
        // Opening it fails as no wrong secret does: no attempt is counted.
        QTest::newRow("a wrapped key too short to open")
            << QByteArray("{\"v\":1,\"mode\":\"passphrase\",\"wrapped\":\"AA==\"}") << QStringLiteral("bad_format");
    }
    void unusableKeyStoresGiveACodeAndStay() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, code);
        KeyFixture f;
        // No setup runs in this test, so the folders are created here before the key store is
        // planted.
        waitTask(f.vault.paths->ensureLayout());
        writeFile(f.vault.paths->keyStoreFile(), bytes);
        QCOMPARE(vaultFailureCode(f.keys->unlock(typedSecret(QStringLiteral("correct horse")))), code);
        // The file must keep its exact bytes. A failed unlock neither repairs the store nor writes
        // counters into it, so whatever can still be recovered from it stays.
        QCOMPARE(readFile(f.vault.paths->keyStoreFile()), bytes);
        QVERIFY(!f.keys->masterKey());
    }

    void countersWithoutATimeNeverThrottle() {
        KeyFixture f;
        waitTask(f.keys->setup(VaultUnlockMode::passphrase, typedSecret(QStringLiteral("correct horse"))));
        f.keys->lock();
        Json store = f.store();
        // Setup left lastFailedAtMs null, so nine failures are recorded with no moment to measure
        // a wait from. The unlock goes ahead instead of locking the user out.
        store["failedAttempts"] = 9;
        writeFile(f.vault.paths->keyStoreFile(), QByteArray::fromStdString(store.dump()));
        QCOMPARE(f.attempt(QStringLiteral("correct horse")), QStringLiteral("unlocked"));
    }
};

KORVEL_TEST_CLASS(TstVaultKeys);
#include "tst_vault_keys.moc"
