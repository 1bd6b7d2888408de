/*
 * Checks that secrets go through sealed files and come back, and that a failure in the layers
 * below reaches the caller. Each store is built from a memory preference set and a file fixture,
 * so a test can open a second store over the same two and read what the first one left.
 */
#include "core/services/secret_storage/secret_fixture.h"
#include "core/services/secret_storage/secure_credential_store.h"
#include "features/settings/data/sealed_secret_store.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class SealedSecretStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SecureCredentialStore::resetForTesting(); }

    void roundTripThroughSealedFiles()
    {
        SecretStoreFixture files;
        auto preferences = std::make_shared<MemoryPreferences>();
        SealedSecretStore store(std::make_shared<SecureCredentialStore>(preferences, files.store));
        const QString key = QStringLiteral("proxy_password_a");
        waitTask(store.writeVerified(key, QStringLiteral("s3cr3t")));
        // Looks at the file itself: a round trip alone would also succeed with the password stored
        // as plain text.
        QVERIFY(!files.readRaw(key).contains("s3cr3t"));

        SealedSecretStore reopened(std::make_shared<SecureCredentialStore>(preferences, files.store));
        QCOMPARE(waitTask(reopened.read(key)), QStringLiteral("s3cr3t"));
        waitTask(reopened.deleteVerified(key));
        QCOMPARE(waitTask(reopened.read(key)), std::nullopt);
        // Deletion has to remove the file too, beyond making the key read as absent.
        QVERIFY(!QFile::exists(files.fileOf(key)));
    }

    void failuresReachTheCaller()
    {
        SecretStoreFixture files;
        auto preferences = std::make_shared<MemoryPreferences>();
        // The key already has a plain value in the preferences, and that value cannot be removed.
        // Both writing and deleting must then report failure, since a readable copy would stay
        // behind.
        preferences->values.insert(QStringLiteral("proxy_password_a"), QStringLiteral("plain"));
        preferences->failRemovals = true;
        SealedSecretStore store(std::make_shared<SecureCredentialStore>(preferences, files.store));
        QVERIFY(failureOf(store.writeVerified(QStringLiteral("proxy_password_a"), QStringLiteral("x"))));
        QVERIFY(failureOf(store.deleteVerified(QStringLiteral("proxy_password_a"))));
    }
};

KORVEL_TEST_CLASS(SealedSecretStoreTest);
#include "tst_sealed_secret_store.moc"
