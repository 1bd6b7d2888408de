/*
 * Tests the secret file store against real files: the format on disk, what happens to damaged or
 * unreadable files, the order of calls, and where the master key lives. The raw files are
 * inspected or planted through the fixture, while the store is used through its tasks. The
 * outcomes are kept apart: a damaged file is moved aside and reads as missing, but an I/O error or
 * a missing master key throws and leaves the file alone. Restarts are played by a second fixture
 * on the first one's folder.
 */
#include "core/crypto/sha256.h"
#include "core/services/secret_storage/secret_errors.h"
#include "support/task_wait.h"
#include "secret_fixture.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Builds an unsealed file: the four bytes SCS1, the mode byte P at index 4, then the JSON
// document.
QByteArray plainFile(const QByteArray& inner) {
    return QByteArrayLiteral("SCS1P") + inner;
}

// Sets both access and modification time back from now; 25 hours gives now - 90000 s. A failing
// QVERIFY leaves only this helper, not the calling test.
void setAgeHours(const QString& path, qint64 hours) {
    const timespec when{time(nullptr) - hours * 3600, 0};
    const timespec times[2] = {when, when};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

} // namespace

class SecretFileStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writeThenRead() {
        SecretStoreFixture f;
        waitTask(f.store->write(QStringLiteral("backend_api_key"), QStringLiteral("s3cr3t-value")));
        QCOMPARE(waitTask(f.store->read(QStringLiteral("backend_api_key"))), QStringLiteral("s3cr3t-value"));
        const QByteArray raw = f.readRaw(QStringLiteral("backend_api_key"));
        QVERIFY(raw.startsWith("SCS1"));
        // The mode byte D marks a sealed file, as against P for a plain one.
        QCOMPARE(raw[4], 'D');
        QVERIFY(!raw.contains("s3cr3t-value"));
        // The file name is the SHA-256 of the key in lower-case hex plus a suffix, so the key
        // itself does not appear in it.
        QCOMPARE(SecretFileStore::fileNameOf(QStringLiteral("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.secret"));
        QCOMPARE(QFileInfo(f.fileOf(QStringLiteral("backend_api_key"))).permissions() &
                     (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QCOMPARE(waitTask(f.store->read(QStringLiteral("missing"))), std::nullopt);
    }

    // Reading a plain file also rewrites it sealed: byte 4 changes from P to D. The second read
    // then takes the decrypting path and must give the same value.
    void plainFileIsReadAndSealed() {
        SecretStoreFixture f;
        f.writeRaw(QStringLiteral("device_id"), plainFile(R"({"k":"device_id","v":"x"})"));
        QCOMPARE(waitTask(f.store->read(QStringLiteral("device_id"))), QStringLiteral("x"));
        QCOMPARE(f.readRaw(QStringLiteral("device_id"))[4], 'D');
        QCOMPARE(waitTask(f.store->read(QStringLiteral("device_id"))), QStringLiteral("x"));
    }

    void malformedFilesAreQuarantined_data() {
        QTest::addColumn<QByteArray>("content");
        // The document names its own key, and it must match the key being read, so a file copied
        // to another key's name is rejected.
        QTest::newRow("another key's document") << plainFile(R"({"k":"other","v":"x"})");
        QTest::newRow("empty JSON") << QByteArrayLiteral("SCS1P");
        QTest::newRow("wrong magic") << QByteArrayLiteral("XXXXP{}");
        // The inner call gives the five bytes SCS1P, and replacing the one at index 4 turns them
        // into SCS1Q. The JSON after it is valid, so only the mode byte can be at fault.
        QTest::newRow("other mode byte") << plainFile("").replace(4, 1, "Q") + R"({"k":"key","v":"x"})";
        // The byte 0xff cannot occur in valid UTF-8.
        QTest::newRow("invalid UTF-8") << plainFile("{\"k\":\"key\",\"v\":\"\xff\"}");
        QTest::newRow("value not a string") << plainFile(R"({"k":"key","v":1})");
        QTest::newRow("not an object") << plainFile(R"(["key","x"])");
        // Four bytes hold the magic but leave no mode byte to read.
        QTest::newRow("too short") << QByteArrayLiteral("SCS1");
    }

    void malformedFilesAreQuarantined() {
        QFETCH(QByteArray, content);
        SecretStoreFixture f;
        f.writeRaw(QStringLiteral("key"), content);
        QCOMPARE(waitTask(f.store->read(QStringLiteral("key"))), std::nullopt);
        QCOMPARE(f.quarantined().size(), 1);
        QCOMPARE(f.reports.size(), size_t(1));
        QVERIFY(f.reports[0] ==
                Report(QStringLiteral("key"), SecretFileProblem::format, SecretFileAction::quarantined));
        // The bad file has been moved aside, so the key is free again and takes a new value.
        waitTask(f.store->write(QStringLiteral("key"), QStringLiteral("fresh")));
        QCOMPARE(waitTask(f.store->read(QStringLiteral("key"))), QStringLiteral("fresh"));
    }

    // The two fixtures have separate folders and so separate key files. The foreign file is well
    // formed but cannot be opened with this key, which must be reported as decrypt, not format.
    void otherUsersFileIsQuarantinedAsDecrypt() {
        SecretStoreFixture other;
        waitTask(other.store->write(QStringLiteral("key"), QStringLiteral("theirs")));
        SecretStoreFixture f;
        f.writeRaw(QStringLiteral("key"), other.readRaw(QStringLiteral("key")));
        QCOMPARE(waitTask(f.store->read(QStringLiteral("key"))), std::nullopt);
        QVERIFY(f.reports.at(0) ==
                Report(QStringLiteral("key"), SecretFileProblem::decrypt, SecretFileAction::quarantined));
        waitTask(f.store->write(QStringLiteral("key"), QStringLiteral("mine")));
        QCOMPARE(waitTask(f.store->read(QStringLiteral("key"))), QStringLiteral("mine"));
    }

    void unreadableFileIsNeverOverwritten() {
        SecretStoreFixture f;
        // A folder where the file should be: every read fails with an I/O error.
        QDir().mkpath(f.fileOf(QStringLiteral("key")));
        QVERIFY_THROWS_EXCEPTION(SecretFileUnavailable, waitTask(f.store->read(QStringLiteral("key"))));
        QVERIFY(f.reports.back() ==
                Report(QStringLiteral("key"), SecretFileProblem::io, SecretFileAction::unavailable));
        try {
            // The store remembers the failed read and refuses to write over content it could not
            // see. The message names the key but not the value.
            waitTask(f.store->write(QStringLiteral("key"), QStringLiteral("v")));
            QFAIL("write of an unreadable key must fail");
        } catch (const SecretFileUnavailable& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("SecretFileUnavailable(key): not read since it was unreadable"));
        }
        QVERIFY(QFileInfo(f.fileOf(QStringLiteral("key"))).isDir());
        // With the folder gone and the key removed through the store, the block is lifted and
        // writing works again.
        QDir().rmdir(f.fileOf(QStringLiteral("key")));
        waitTask(f.store->remove(QStringLiteral("key")));
        waitTask(f.store->write(QStringLiteral("key"), QStringLiteral("v")));
        QCOMPARE(waitTask(f.store->read(QStringLiteral("key"))), QStringLiteral("v"));
    }

    // All four calls are issued before any is awaited, so the read sees "3" only if the store
    // queues them in order of issue. The order of the waits below does not bring this about.
    void callsRunInIssueOrder() {
        SecretStoreFixture f;
        auto first = f.store->write(QStringLiteral("key"), QStringLiteral("1"));
        auto second = f.store->write(QStringLiteral("key"), QStringLiteral("2"));
        auto third = f.store->write(QStringLiteral("key"), QStringLiteral("3"));
        auto read = f.store->read(QStringLiteral("key"));
        waitTask(std::move(first));
        waitTask(std::move(second));
        waitTask(std::move(third));
        QCOMPARE(waitTask(std::move(read)), QStringLiteral("3"));
    }

    void oldTemporariesAreSweptAtFirstWrite() {
        SecretStoreFixture f;
        QDir().mkpath(f.secretsFolder());
        const QString old = f.secretsFolder() + QStringLiteral("/abc.secret.1.tmp");
        const QString young = f.secretsFolder() + QStringLiteral("/def.secret.2.tmp");
        for (const QString& path : {old, young}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The age limit lies between these two: a temporary of 25 hours is deleted, one of 23
        // hours is kept because its write could still be going on.
        setAgeHours(old, 25);
        setAgeHours(young, 23);
        waitTask(f.store->write(QStringLiteral("key"), QStringLiteral("v")));
        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(young));
    }

    void deleteTwice() {
        SecretStoreFixture f;
        waitTask(f.store->write(QStringLiteral("key"), QStringLiteral("v")));
        waitTask(f.store->remove(QStringLiteral("key")));
        // Removing a key that is already gone is not an error.
        waitTask(f.store->remove(QStringLiteral("key")));
        QCOMPARE(waitTask(f.store->read(QStringLiteral("key"))), std::nullopt);
    }

    void legacyCopyRunsOncePerTag() {
        SecretStoreFixture f;
        const QString legacy = f.dir.filePath(QStringLiteral("legacy.dat"));
        QFile file(legacy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The old file is sealed with the fixture's own cipher, so the store can open it with the
        // same master key.
        file.write(*f.cipher->seal(R"({"vault_device_secret_v1":"dev","other":"x","vault_empty":""})"));
        file.close();
        f.legacyFile = legacy;
        auto accept = [](const QString& key) { return key.startsWith(QStringLiteral("vault_")); };
        // Both copies are started with the same tag before either is awaited, so they must not
        // disturb each other.
        auto one = f.store->copyFromLegacyPluginFile(QStringLiteral("vault"), accept);
        auto two = f.store->copyFromLegacyPluginFile(QStringLiteral("vault"), accept);
        waitTask(std::move(one));
        waitTask(std::move(two));
        QCOMPARE(waitTask(f.store->read(QStringLiteral("vault_device_secret_v1"))), QStringLiteral("dev"));
        // This key was turned down by the accept function; the next one passed it but has an empty
        // value, which is not copied either.
        QCOMPARE(waitTask(f.store->read(QStringLiteral("other"))), std::nullopt);
        QCOMPARE(waitTask(f.store->read(QStringLiteral("vault_empty"))), std::nullopt);
        // The finished copy is recorded as an ordinary entry under the tag's name.
        QCOMPARE(waitTask(f.store->read(QStringLiteral("_legacy_copied/vault"))), QStringLiteral("1"));

        // A value written since is never replaced by the old file.
        waitTask(f.store->write(QStringLiteral("vault_device_secret_v1"), QStringLiteral("new")));
        // Without this entry the copy would count as done and be skipped. Removing it makes the
        // next copy run in full and meet the newer value, which must win.
        waitTask(f.store->remove(QStringLiteral("_legacy_copied/vault")));
        SecretStoreFixture again(std::make_unique<FakeKeyring>(false), f.rootPath);
        again.legacyFile = legacy;
        waitTask(again.store->copyFromLegacyPluginFile(QStringLiteral("vault"), accept));
        QCOMPARE(waitTask(again.store->read(QStringLiteral("vault_device_secret_v1"))),
                 QStringLiteral("new"));
    }

    void keyFileFallbackWhenKeyringFails() {
        SecretStoreFixture f(std::make_unique<FakeKeyring>(false));
        waitTask(f.store->write(QStringLiteral("key"), QStringLiteral("v")));
        QVERIFY(QFile::exists(f.keyFile()));
        // Clears the owner and user bits from the permissions; any bit left over would mean that
        // someone else has access to the key file.
        QCOMPARE(QFileInfo(f.keyFile()).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        // The marker records that the key lives in the keyring, so it must not appear when the
        // keyring failed.
        QVERIFY(!QFile::exists(f.keyringMarker()));
        // A key in a file does not count as sealed for a write that demands the keyring.
        QVERIFY_THROWS_EXCEPTION(SecretKeyUnavailable,
                                 waitTask(f.store->write(QStringLiteral("pin"), QStringLiteral("s"), true)));
        // The refusal has to come before anything reaches the disk.
        QVERIFY(!QFile::exists(f.fileOf(QStringLiteral("pin"))));
        // A later start with a working keyring keeps using the key file.
        SecretStoreFixture later(std::make_unique<FakeKeyring>(true), f.rootPath);
        QCOMPARE(waitTask(later.store->read(QStringLiteral("key"))), QStringLiteral("v"));
        // The keyring works now, but the key still comes from the file, so the strict write is
        // refused as before.
        QVERIFY_THROWS_EXCEPTION(SecretKeyUnavailable,
                                 waitTask(later.store->write(QStringLiteral("pin"), QStringLiteral("s"), true)));
    }

    void keyringHoldsTheKeyWhenItAnswers() {
        // Shared with the last fixture in this test, so the key stored now is still there after
        // the simulated restarts.
        auto held = std::make_shared<std::optional<QByteArray>>();
        SecretStoreFixture f(std::make_unique<FakeKeyring>(true, held));
        waitTask(f.store->write(QStringLiteral("key"), QStringLiteral("v")));
        QVERIFY(held->has_value());
        QVERIFY(!QFile::exists(f.keyFile()));
        QVERIFY(QFile::exists(f.keyringMarker()));
        waitTask(f.store->write(QStringLiteral("pin"), QStringLiteral("s"), true));
        QCOMPARE(waitTask(f.store->read(QStringLiteral("pin"))), QStringLiteral("s"));

        // The keyring locked at the next start: nothing is lost or replaced.
        SecretStoreFixture locked(std::make_unique<FakeKeyring>(false), f.rootPath);
        QVERIFY_THROWS_EXCEPTION(SecretKeyUnavailable, waitTask(locked.store->read(QStringLiteral("key"))));
        QVERIFY_THROWS_EXCEPTION(SecretStateException,
                                 waitTask(locked.store->write(QStringLiteral("key"), QStringLiteral("w"))));
        // A missing key says nothing about the files, so they must not be treated as damaged.
        QVERIFY(locked.quarantined().isEmpty());
        QVERIFY(!QFile::exists(locked.keyFile()));

        // The same held key is back, and the value written at the start can be read again.
        SecretStoreFixture unlocked(std::make_unique<FakeKeyring>(true, held), f.rootPath);
        QCOMPARE(waitTask(unlocked.store->read(QStringLiteral("key"))), QStringLiteral("v"));
    }
};

KORVEL_TEST_CLASS(SecretFileStoreTest);
#include "tst_secret_file_store.moc"
