#include "core/services/secret_storage/secret_fixture.h"
#include "core/services/secret_storage/secure_credential_store.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

// The backend reaches the sealed store through its CredentialStore face.
class SealedCredentialStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SecureCredentialStore::resetForTesting(); }

    void secretsRestSealedAndOutliveTheStore()
    {
        SecretStoreFixture files;
        auto preferences = std::make_shared<MemoryPreferences>();
        const QString key = QStringLiteral("backend_api_key");
        {
            const auto sealed = std::make_shared<SecureCredentialStore>(preferences, files.store);
            CredentialStore& store = *sealed;
            waitTask(store.write(key, QStringLiteral("k-123")));
            QCOMPARE(waitTask(store.read(key)), QStringLiteral("k-123"));
        }
        QVERIFY(QFile::exists(files.keyFile()));
        const QByteArray onDisk = files.readRaw(key);
        QVERIFY(!onDisk.isEmpty());
        QVERIFY(!onDisk.contains("k-123"));

        const auto sealedAgain = std::make_shared<SecureCredentialStore>(preferences, files.store);
        CredentialStore& reopened = *sealedAgain;
        QCOMPARE(waitTask(reopened.read(key)), QStringLiteral("k-123"));
        waitTask(reopened.remove(key));
        QCOMPARE(waitTask(reopened.read(key)), std::nullopt);
    }

    void writeFailuresStayInside()
    {
        SecretStoreFixture files;
        auto preferences = std::make_shared<MemoryPreferences>();
        preferences->values.insert(QStringLiteral("device_id"), QStringLiteral("old"));
        preferences->failRemovals = true;
        const auto sealed = std::make_shared<SecureCredentialStore>(preferences, files.store);
        CredentialStore& store = *sealed;
        waitTask(store.write(QStringLiteral("device_id"), QStringLiteral("new")));
        QCOMPARE(waitTask(store.read(QStringLiteral("device_id"))), QStringLiteral("new"));
    }
};

KORVEL_TEST_CLASS(SealedCredentialStoreTest);
#include "tst_sealed_credential_store.moc"
