#include "core/platform/path_service.h"
#include "core/services/secret_storage/secret_file_store.h"
#include "core/services/secret_storage/secret_fixture.h"
#include "core/services/secret_storage/secure_credential_store.h"
#include "core/utils/json.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_key_service.h"
#include "support/manual_clock.h"
#include "support/private_bus.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "../vault_test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <libsecret/secret.h>

using namespace korvel;
using namespace korvel::vault;
using namespace korvel::test;

namespace {

const QString kApplicationId = QStringLiteral("com.korvel.keyring-test");
const QByteArray kKeyringPassword = QByteArrayLiteral("login password");

// gnome-keyring's Secret Service on a bus of the test's own, its keyrings in
// a home folder of its own. The bus outlives the daemon, so a daemon can be
// stopped and started again over the same keyring file.
class RealKeyring final {
public:
    RealKeyring() {
        QDir().mkpath(home.filePath(QStringLiteral("run")));
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // libsecret finds the service on the session bus named here.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    }
    ~RealKeyring() { stop(); }

    // True once the service has its name on the bus and the login keyring is open.
    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        daemon.setProcessEnvironment(env);
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        daemon.start(QStringLiteral("gnome-keyring-daemon"),
                     {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!daemon.waitForStarted())
            return false;
        daemon.write(kKeyringPassword);
        daemon.closeWriteChannel();
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("probe"));
        const bool up = QTest::qWaitFor(
            [&] {
                return daemon.state() != QProcess::Running ||
                       connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
            },
            30000);
        const bool answers = up && daemon.state() == QProcess::Running;
        QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
        return answers;
    }
    void stop() {
        if (daemon.state() == QProcess::NotRunning)
            return;
        daemon.terminate();
        daemon.waitForFinished();
    }
    // What the keyring holds for the application, asked by another process.
    QByteArray lookup() {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("application"), kApplicationId});
        tool.waitForFinished();
        return tool.readAllStandardOutput();
    }
    QString keyringFolder() const { return home.filePath(QStringLiteral("data/keyrings")); }

    QTemporaryDir home;
    PrivateBus bus;
    QProcess daemon;
};

// The app's secret chain as a start builds it: the sealed file store of the
// support folder (its master key in the keyring when it answers), the
// credential store over it and the vault's keys over that.
struct AppKeys {
    AppKeys(const VaultFixture& vault, const QString& support)
        : paths(std::make_shared<FixedPathService>(support, support + QStringLiteral("/cache")))
        , files(SecretFileStore::forCurrentUser(paths, kApplicationId, {}))
        , credentials(std::make_shared<SecureCredentialStore>(std::make_shared<MemoryPreferences>(), files))
        , keys(std::make_shared<VaultKeyService>(vault.paths, std::make_shared<CredentialVaultDeviceSecretStore>(credentials),
                                                 clock, kFastVaultKdf)) {}

    QString attempt(const QString& pin) {
        try {
            waitTask(keys->unlock(typedSecret(pin)));
        } catch (const VaultAuthException& e) {
            return e.code();
        }
        return QStringLiteral("unlocked");
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FixedPathService> paths;
    std::shared_ptr<SecretFileStore> files;
    std::shared_ptr<SecureCredentialStore> credentials;
    std::shared_ptr<VaultKeyService> keys;
};

// Every file under `folder` that holds `needle`.
QStringList filesHolding(const QString& folder, const QByteArray& needle) {
    QStringList holding;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (readFile(path).contains(needle))
            holding << path;
    }
    return holding;
}

} // namespace

class TstVaultKeyring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPinLivesOnTheRealKeyringAcrossARestart() {
        RealKeyring keyring;
        QVERIFY(!keyring.bus.address().isEmpty());
        QVERIFY2(keyring.start(), qPrintable(QStringLiteral("gnome-keyring-daemon gave no Secret Service: ") +
                                             QString::fromUtf8(keyring.daemon.readAll())));
        VaultFixture vault;
        const QString support = vault.path(QStringLiteral("support"));

        QByteArray masterKey;
        QString deviceSecret;
        {
            AppKeys app(vault, support);
            QVERIFY(waitTask(app.keys->isPinModeAvailable()));
            waitTask(app.keys->setup(VaultUnlockMode::pin, typedSecret(QStringLiteral("2468"))));
            masterKey = keyBytes(*app.keys->masterKey());
            deviceSecret = waitTask(app.credentials->read(VaultKeyService::kDeviceSecretKey)).value_or(QString());
            QVERIFY(!deviceSecret.isEmpty());
        }

        // The sealing key rests in the keyring, not in a file, and neither it
        // nor the device secret nor the vault's key is in the clear on disk.
        const QByteArray sealingKey = QByteArray::fromBase64(keyring.lookup().trimmed());
        QCOMPARE(sealingKey.size(), 32);
        QVERIFY(!QFile::exists(support + QStringLiteral("/.secret-master.key")));
        QVERIFY(QFile::exists(support + QStringLiteral("/.secret-master.keyring")));
        for (const QByteArray& secret : {sealingKey, sealingKey.toBase64(), deviceSecret.toLatin1(),
                                         QByteArray::fromBase64(deviceSecret.toLatin1()), masterKey, masterKey.toBase64()}) {
            QCOMPARE(filesHolding(vault.dir.path(), secret), QStringList());
            QCOMPARE(filesHolding(keyring.keyringFolder(), secret), QStringList());
        }

        // A restart of the keyring and of the app: the PIN opens the same key,
        // a wrong one is counted.
        keyring.stop();
        QVERIFY(keyring.start());
        QCOMPARE(QByteArray::fromBase64(keyring.lookup().trimmed()), sealingKey);
        // A new process holds no connection to the keyring that went away.
        secret_service_disconnect();
        AppKeys restarted(vault, support);
        QCOMPARE(restarted.attempt(QStringLiteral("1357")), QStringLiteral("wrong_secret"));
        const Json store = Json::parse(readFile(vault.paths->keyStoreFile()).toStdString());
        QVERIFY(store["failedAttempts"] == 1);
        QCOMPARE(restarted.attempt(QStringLiteral("2468")), QStringLiteral("unlocked"));
        QCOMPARE(keyBytes(*restarted.keys->masterKey()), masterKey);

        // With the keyring gone the PIN alone opens nothing and counts nothing.
        keyring.stop();
        secret_service_disconnect();
        AppKeys withoutKeyring(vault, support);
        QCOMPARE(withoutKeyring.attempt(QStringLiteral("2468")), QStringLiteral("device_secret_missing"));
        QVERIFY(Json::parse(readFile(vault.paths->keyStoreFile()).toStdString())["failedAttempts"] == 0);
    }
};

KORVEL_TEST_CLASS(TstVaultKeyring);
#include "tst_vault_keyring.moc"
