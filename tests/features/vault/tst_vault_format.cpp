/*
 * Pins down the vault's storage on disk: which ids may become paths, the folders and their
 * permissions, the reset marker, and the byte layout of objects, metadata blobs and the wrapped
 * master key. Expected values are computed here from offsets and plain hashes, or decrypted
 * through libsodium directly, so a writer and a reader that change together are still noticed.
 * Path tests use a resolver on a fixed root for pure text rules and VaultFixture where real
 * folders are needed. A failing task is compared by its error code.
 */
#include "core/utils/json.h"
#include "features/vault/data/vault_crypto_service.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_path_resolver.h"
#include "core/utils/files/file_system_exception.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "support/unprivileged_rerun.h"
#include "vault_test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sodium.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::vault;
using namespace korvel::test;

namespace {

// Reads four bytes, lowest first. For example 10 00 10 00 in hex gives 0x00100010, which is
// 1048592, a full chunk of 1048576 plus a 16-byte tag. The caller must make sure that four bytes
// are left at the offset.
quint32 vaultFrameAt(const QByteArray& file, qsizetype at) {
    const auto* b = reinterpret_cast<const uchar*>(file.constData() + at);
    // Each byte is widened to quint32 before the shift; as a plain int, a byte of 0x80 or more
    // shifted by 24 would reach the sign bit.
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

// The values start 3, 10, 17 and repeat every 251 bytes. As 251 does not divide the chunk size,
// the second chunk starts with 42 and not 3, so chunks that are swapped or repeated change the
// result.
QByteArray vaultPattern(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) % 251);
    return bytes;
}

// Replaces one member of a valid wrapped key and leaves the others as they were, so a refusal can
// be traced to that member.
QByteArray wrappedWith(const QByteArray& wrapped, const char* member, const Json& value) {
    Json object = Json::parse(wrapped.toStdString());
    object[member] = value;
    return QByteArray::fromStdString(object.dump());
}

} // namespace

class TstVaultFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void objectIdRules_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        // One letter and 127 more make 128, the longest id allowed; the next row is one longer.
        QTest::newRow("128 characters") << (QStringLiteral("a") + QString(127, QLatin1Char('b'))) << true;
        QTest::newRow("129 characters") << (QStringLiteral("a") + QString(128, QLatin1Char('b'))) << false;
        QTest::newRow("leading hyphen") << QStringLiteral("-abc") << false;
        QTest::newRow("leading underscore") << QStringLiteral("_abc") << false;
        QTest::newRow("hyphens and underscores after the first") << QStringLiteral("9a_b-C") << true;
        QTest::newRow("dot") << QStringLiteral("abc.vlt") << false;
        QTest::newRow("separator") << QStringLiteral("ab/c") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void objectIdRules() {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        // The folder /v need not exist, since these calls only build text.
        const VaultPathResolver paths(QStringLiteral("/v"));
        QCOMPARE(VaultPathResolver::isValidObjectId(id), valid);
        if (valid) {
            QCOMPARE(paths.objectFile(id), QStringLiteral("/v/objects/") + id + QStringLiteral(".vlt"));
            QCOMPARE(paths.tmpObjectFile(id), QStringLiteral("/v/tmp/") + id + QStringLiteral(".vlt.tmp"));
        } else {
            // The path builder checks the id itself and throws, so a caller that forgot
            // isValidObjectId still gets no path from a bad id.
            try {
                paths.objectFile(id);
                QFAIL("a bad object id made a path");
            } catch (const VaultFormatError& e) {
                QCOMPARE(e.code(), QStringLiteral("invalid_vault_object_id"));
            }
        }
    }

    void reservationIdRules_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("version 4") << QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e") << true;
        QTest::newRow("upper case") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E") << true;
        // In a UUID the first digit of the third group is the version and the first of the fourth
        // group the variant. This row changes only the version from 4 to 6, the next only the
        // variant digit from a to c.
        QTest::newRow("version 6") << QStringLiteral("0f8fad5b-d9cb-669f-a165-70867728950e") << false;
        QTest::newRow("variant c") << QStringLiteral("0f8fad5b-d9cb-469f-c165-70867728950e") << false;
        QTest::newRow("dots") << QStringLiteral("..") << false;
    }
    void reservationIdRules() {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        const VaultPathResolver paths(QStringLiteral("/v"));
        QCOMPARE(VaultPathResolver::isValidReservationId(id), valid);
        // A valid id goes into the path as typed, upper case included. An invalid one never owns a
        // folder, even when the path is built from that same id; for the two dots this would be
        // the vault root.
        if (valid)
            QCOMPARE(paths.reservationInboxDir(id), QStringLiteral("/v/inbox/") + id);
        else
            QVERIFY(!paths.isReservationInboxPath(QStringLiteral("/v/inbox/") + id, id));
    }

    // isReservationInboxPath judges the text of a path alone, while isSecureReservationInboxPath
    // also looks at what is on disk. Both need the id, because a path counts only for its own
    // reservation.
    void inboxPathTextAndLinks() {
        VaultFixture f;
        const QString id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        const QString folder = f.paths->reservationInboxDir(id);
        QVERIFY(f.paths->isReservationInboxPath(folder, id));
        QVERIFY(f.paths->isReservationInboxPath(folder + QStringLiteral("/a/clip.mp4"), id));
        // In and out again with a parent step lands beside the folder.
        QVERIFY(!f.paths->isReservationInboxPath(folder + QStringLiteral("/../other"), id));
        // Adding x to the folder's name gives a sibling that begins with the same text. A bare
        // prefix comparison would accept it.
        QVERIFY(!f.paths->isReservationInboxPath(folder + QStringLiteral("x/clip.mp4"), id));

        // Folders that do not exist yet, under an existing inbox, are its own.
        QVERIFY(waitTask(f.paths->isSecureReservationInboxPath(folder + QStringLiteral("/a/b"), id)));

        // A reservation folder that is a link out of the inbox is refused.
        const QString outside = f.path(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(outside));
        // The link takes the place of the reservation folder, which must not exist yet for the
        // link to be made. The text of the path is still correct, so only the check on disk can
        // refuse it.
        QVERIFY(QFile::link(outside, folder));
        QVERIFY(!waitTask(f.paths->isSecureReservationInboxPath(folder + QStringLiteral("/clip.mp4"), id)));
        QVERIFY(!waitTask(f.paths->isSecureReservationInboxPath(folder, id)));
    }

    void sweepAndInboxDeletion() {
        VaultFixture f;
        // Sweeping a vault without a tmp folder counts 0 and does not create the folder.
        QCOMPARE(waitTask(f.paths->sweepTmp()), 0);
        QVERIFY(!QFileInfo::exists(f.paths->tmpDir()));
        waitTask(f.paths->ensureLayout());
        writeFile(f.paths->tmpDir() + QStringLiteral("/a.vlt.tmp"), "x");
        writeFile(f.paths->tmpDir() + QStringLiteral("/nested/b"), "y");
        // Two files were written, one of them in a subfolder. The subfolder goes as well but adds
        // nothing to the count, which is 2 and not 3.
        QCOMPARE(waitTask(f.paths->sweepTmp()), 2);
        QVERIFY(QDir(f.paths->tmpDir()).isEmpty());

        const QString id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        writeFile(f.paths->reservationInboxDir(id) + QStringLiteral("/clip.mp4"), "plain");
        QVERIFY(waitTask(f.paths->deleteReservationInbox(id)));
        QVERIFY(!QFileInfo::exists(f.paths->reservationInboxDir(id)));
        // Deleting a folder that is already gone counts as success, so the call can be repeated.
        QVERIFY(waitTask(f.paths->deleteReservationInbox(id)));
    }

    void layoutFoldersArePrivate() {
        VaultFixture f;
        // A folder left wide open by an earlier version is narrowed.
        QVERIFY(QDir().mkpath(f.paths->inboxDir()));
        QVERIFY(QFile::setPermissions(f.paths->inboxDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                               QFile::ExeOther));
        waitTask(f.paths->ensureLayout());
        // Every layout folder ends with access for its owner only, whether it was made by this
        // call or, like the inbox, was there before.
        for (const QString& folder : {f.paths->root(), f.paths->objectsDir(), f.paths->tmpDir(), f.paths->inboxDir()})
            QCOMPARE(vaultModeOf(folder), QStringLiteral("700"));
    }

    void rootThatIsNotTheUsersOwnIsRefused() {
        VaultFixture f;
        const QString elsewhere = f.path(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // Only the parent is created: the root itself has to be free for the link.
        QVERIFY(QDir().mkpath(QFileInfo(f.paths->root()).path()));
        QVERIFY(QFile::link(elsewhere, f.paths->root()));
        QCOMPARE(vaultFailureCode(f.paths->ensureLayout()), QStringLiteral("service_unavailable"));
        // The refusal comes before anything is created, so no layout folder appears in the link's
        // target.
        QVERIFY(QDir(elsewhere).isEmpty());
        // This removes the link and not the folder it points to, which frees the root's path for
        // the second half.
        QVERIFY(QFile::remove(f.paths->root()));

        // Only root may give a folder to another user, so for everyone else the test ends here.
        if (::geteuid() != 0)
            return;
        QVERIFY(QDir().mkpath(f.paths->root()));
        QCOMPARE(::chown(QFile::encodeName(f.paths->root()).constData(), 65534, 65534), 0);
        QCOMPARE(vaultFailureCode(f.paths->ensureLayout()), QStringLiteral("service_unavailable"));
        // A root with a foreign owner is refused before the first subfolder is made.
        QVERIFY(!QFileInfo::exists(f.paths->objectsDir()));
    }

    void resetMarker() {
        VaultFixture f;
        QVERIFY(!waitTask(f.paths->isResetPending()));
        // Clearing a marker that was never set is no error.
        waitTask(f.paths->clearResetPending());
        waitTask(f.paths->markResetPending());
        QVERIFY(waitTask(f.paths->isResetPending()));
        QCOMPARE(readFile(f.paths->resetPendingMarker()), QByteArray("v1"));
        QCOMPARE(vaultModeOf(f.paths->resetPendingMarker()), QStringLiteral("600"));
        // The vault had no layout yet, so marking the reset also had to create the root, with the
        // same narrow permissions as ensureLayout gives.
        QCOMPARE(vaultModeOf(f.paths->root()), QStringLiteral("700"));
        waitTask(f.paths->clearResetPending());
        QVERIFY(!waitTask(f.paths->isResetPending()));

        // A folder in the marker's place keeps the reset pending and cannot be cleared.
        writeFile(f.paths->resetPendingMarker() + QStringLiteral("/x"), "y");
        // Whatever lies at the marker's path counts as a pending reset, so a damaged marker cannot
        // make an unfinished reset look finished.
        QVERIFY(waitTask(f.paths->isResetPending()));
        QCOMPARE(vaultFailureCode(f.paths->clearResetPending()), QStringLiteral("vault_reset_marker_cleanup_failed"));
        // vaultFailureCode gives "(none)" when the task does not fail. Here only the failure
        // matters, not its code.
        QVERIFY(vaultFailureCode(f.paths->markResetPending()) != QStringLiteral("(none)"));
    }

    void payloadDeletionGoesOnPastAResistingEntry() {
        // Root could delete from the read-only folder, and then nothing would resist.
        KORVEL_RUN_UNPRIVILEGED();
        VaultFixture f;
        waitTask(f.paths->ensureLayout());
        const QString id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        writeFile(f.paths->reservationInboxDir(id) + QStringLiteral("/clip.mp4"), "plain");
        writeFile(f.paths->tmpObjectFile(QStringLiteral("a")), "t");
        writeFile(f.paths->objectFile(QStringLiteral("b")), "o");
        writeFile(f.paths->keyStoreFile(), "{}");
        waitTask(f.paths->markResetPending());
        const QString stuck = f.paths->objectsDir() + QStringLiteral("/stuck");
        writeFile(stuck + QStringLiteral("/c.vlt"), "o");
        // Removing a file needs write permission on the folder that holds it, so c.vlt cannot be
        // deleted and stuck cannot be emptied.
        QVERIFY(QFile::setPermissions(stuck, QFile::ReadOwner | QFile::ExeOwner));

        // The failure is reported only after the other entries have been tried: the inbox, tmp and
        // b.vlt are gone by then.
        QCOMPARE(vaultFailureCode(f.paths->deletePayloadForReset()), QStringLiteral("vault_reset_cleanup_incomplete"));
        // Write permission comes back so that the second deletion below can finish.
        QVERIFY(QFile::setPermissions(stuck, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir(f.paths->inboxDir()).isEmpty());
        QVERIFY(QDir(f.paths->tmpDir()).isEmpty());
        QCOMPARE(QDir(f.paths->objectsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("stuck")});
        // The key store and the marker are not payload. The marker that survives is what lets a
        // later start know that the reset still has to be completed.
        QVERIFY(QFileInfo::exists(f.paths->keyStoreFile()));
        QVERIFY(waitTask(f.paths->isResetPending()));

        // Running the deletion again takes up what the first run left and ends without an error.
        waitTask(f.paths->deletePayloadForReset());
        QVERIFY(QDir(f.paths->objectsDir()).isEmpty());
    }

    void objectFileFormat_data() {
        QTest::addColumn<qsizetype>("size");
        // The plain length of each record in order; a record holds at most 1048576 bytes. An empty
        // file still gets one record, of length 0, so that there is a last record to mark.
        QTest::addColumn<QList<qsizetype>>("records");
        QTest::newRow("empty") << qsizetype(0) << QList<qsizetype>{0};
        QTest::newRow("one chunk exactly") << qsizetype(1048576) << QList<qsizetype>{1048576};
        QTest::newRow("one byte over") << qsizetype(1048577) << QList<qsizetype>{1048576, 1};
        QTest::newRow("part of a slice") << qsizetype(300000) << QList<qsizetype>{300000};
        QTest::newRow("chunks and a slice") << qsizetype(2 * 1048576 + 131072) << QList<qsizetype>{1048576, 1048576, 131072};
    }
    void objectFileFormat() {
        QFETCH(qsizetype, size);
        QFETCH(QList<qsizetype>, records);
        QTemporaryDir dir;
        const QByteArray plain = vaultPattern(size);
        const QString source = dir.filePath(QStringLiteral("plain"));
        writeFile(source, plain);
        // The key is held by a shared pointer because the worker uses it as well as this test,
        // which needs it again to decrypt.
        const auto key = std::make_shared<const SecretBytes>(SoftwareVaultCryptoService::generateMasterKey());
        const QString id = QStringLiteral("object-1");
        const VaultEncryptResult result =
            waitTask(encryptFileOnWorker(source, dir.filePath(QStringLiteral("a.vlt")), key, id));
        const QByteArray file = readFile(dir.filePath(QStringLiteral("a.vlt")));

        // The header takes 48 bytes, and each record adds a 4-byte length word and a 16-byte tag
        // to its data. An empty file gives 48 + 20 = 68 bytes; one byte over a chunk gives 48 +
        // 1048596 + 21 = 1048665.
        qsizetype expected = 48;
        for (const qsizetype record : records)
            expected += 4 + record + 16;
        QCOMPARE(file.size(), expected);
        QCOMPARE(result.cipherSize, qint64(expected));
        QCOMPARE(result.plainSize, qint64(size));
        QCOMPARE(result.sha256, QString::fromLatin1(QCryptographicHash::hash(plain, QCryptographicHash::Sha256).toHex()));
        // The length is passed because the text contains zero bytes, at which a plain C string
        // would end.
        QCOMPARE(file.left(8), QByteArray("SVLT\x01\x01\x00\x00", 8));
        // Read lowest byte first this is 0x00100000, the chunk size of 1048576.
        QCOMPARE(file.mid(8, 4), QByteArray("\x00\x00\x10\x00", 4));
        // The header holds the first 16 bytes of the id's SHA-256, so an object file carries a
        // mark of the id it was written for.
        QCOMPARE(file.mid(28, 16), QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).left(16));
        qsizetype at = 48;
        for (qsizetype i = 0; i < records.size(); ++i) {
            const quint32 word = vaultFrameAt(file, at);
            // The top bit marks the last record and the other 31 bits hold the length with its
            // tag. In the row one byte over, the second word is 0x80000011: the last record, 1 +
            // 16 = 17 bytes.
            QCOMPARE(bool(word & 0x80000000u), i == records.size() - 1);
            QCOMPARE(qsizetype(word & 0x7FFFFFFFu), records[i] + 16);
            at += 4 + records[i] + 16;
        }
        QCOMPARE(decryptVaultObject(file, *key), plain);
        // With another key the helper gives back no bytes.
        QVERIFY(decryptVaultObject(file, SoftwareVaultCryptoService::generateMasterKey()).isEmpty());
    }

    // A source with more bytes than its size said when the encryption began
    // would end in a cut object: the encryption fails instead.
    void aSourceLongerThanItsSizeFails() {
        QTemporaryDir dir;
        const SecretBytes key = SoftwareVaultCryptoService::generateMasterKey();
        // Files under /proc report a size of 0 yet yield text when read, which gives a source
        // longer than its stated size without a second process writing to it.
        QVERIFY(QFileInfo(QStringLiteral("/proc/self/status")).size() == 0);
        QVERIFY_THROWS_EXCEPTION(FileSystemException,
                                 SoftwareVaultCryptoService::encryptFile(dir.filePath(QStringLiteral("a.vlt")), key,
                                                                         QStringLiteral("o1"),
                                                                         QStringLiteral("/proc/self/status")));
    }

    // Key, id and content are the same for both files, so a difference can come only from what is
    // drawn anew for each encryption.
    void eachEncryptionHasItsOwnSalt() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("plain")), "same content");
        const SecretBytes key = SoftwareVaultCryptoService::generateMasterKey();
        for (const char* name : {"a", "b"})
            SoftwareVaultCryptoService::encryptFile(dir.filePath(QLatin1String(name)), key, QStringLiteral("o1"),
                                                    dir.filePath(QStringLiteral("plain")));
        const QByteArray a = readFile(dir.filePath(QStringLiteral("a")));
        const QByteArray b = readFile(dir.filePath(QStringLiteral("b")));
        QVERIFY(a != b);
        // Bytes 12 to 27 hold the salt and must differ. Bytes 28 to 43 depend on the id alone and
        // must not.
        QVERIFY(a.mid(12, 16) != b.mid(12, 16));
        QCOMPARE(a.mid(28, 16), b.mid(28, 16));
    }

    void secretBytesOwnTheirMemory() {
        // Copying is ruled out at compile time, so a second copy of a secret arises only where
        // clone() or copyOf() is written out.
        static_assert(!std::is_copy_constructible_v<SecretBytes>);
        QString typed = QStringLiteral("pässword");
        // fromText empties the string it is given, so the typed text does not stay behind in the
        // caller's variable.
        SecretBytes secret = SecretBytes::fromText(typed);
        QVERIFY(typed.isEmpty());
        // The letter ä takes two bytes in UTF-8, so the 8 characters make 9 bytes. size() counts
        // bytes and utf8Length() counts characters.
        QCOMPARE(secret.size(), 9);
        QCOMPARE(secret.utf8Length(), 8);
        QCOMPARE(keyBytes(secret), QStringLiteral("pässword").toUtf8());

        // A clone is a key of its own: freeing one leaves the other.
        SecretBytes clone = secret.clone();
        QVERIFY(clone.data() != secret.data());
        secret.wipe();
        QVERIFY(secret.isEmpty());
        // After wipe() the pointer is null as well, so data() must not be read without a check of
        // the size.
        QVERIFY(!secret.data());
        QCOMPARE(keyBytes(clone), QStringLiteral("pässword").toUtf8());

        // A move leaves the source empty; the joined key holds both parts.
        SecretBytes moved = std::move(clone);
        QVERIFY(clone.isEmpty());
        QCOMPARE(keyBytes(SecretBytes::joined(moved, "!")), QStringLiteral("pässword!").toUtf8());
        // A size of zero is allowed and gives an empty secret.
        QVERIFY(SecretBytes(0).isEmpty());
        QVERIFY(keyBytes(SecretBytes::random(32)) != keyBytes(SecretBytes::random(32)));
    }

    void hkdfFollowsTheRfc() {
        // RFC 5869 test case 1, the first 32 bytes of its output.
        const QByteArray ikm(22, '\x0b');
        const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c");
        const QByteArray info = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9");
        // HKDF output is produced from the front, so the 32 bytes of deriveKey equal the start of
        // the longer published output. Salt and info are separate arguments, and exchanging them
        // would give another key.
        QCOMPARE(keyBytes(SoftwareVaultCryptoService::deriveKey(SecretBytes::copyOf(ikm), salt, info)).toHex(),
                 QByteArray("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf"));
    }

    void metadataBlobLayout() {
        const SecretBytes key = SoftwareVaultCryptoService::generateMasterKey();
        const QByteArray blob = SoftwareVaultCryptoService::encryptMetadata(key, "{\"a\":1}");
        // The fixed 49 bytes are 5 of prefix, 16 of salt, 12 of nonce and 16 of tag; the 7 bytes
        // of JSON bring the blob to 56.
        QCOMPARE(blob.size(), 49 + 7);
        QCOMPARE(blob.left(5), QByteArray("SVMD\x01"));
        // The blob is not encrypted under the master key itself but under a key derived from it
        // with the blob's own salt, at bytes 5 to 20.
        const SecretBytes blobKey = SoftwareVaultCryptoService::deriveMetadataKey(key, blob.mid(5, 16));
        QByteArray plain(7, '\0');
        unsigned long long length = 0;
        // The nonce starts at 21 and the ciphertext with its tag at 33. The four letters SVMD,
        // without the version byte after them, are authenticated along with the data, so leaving
        // them out would make this call fail.
        QCOMPARE(crypto_aead_chacha20poly1305_ietf_decrypt(
                     reinterpret_cast<uchar*>(plain.data()), &length, nullptr,
                     reinterpret_cast<const uchar*>(blob.constData() + 33), 7 + 16,
                     reinterpret_cast<const uchar*>("SVMD"), 4, reinterpret_cast<const uchar*>(blob.constData() + 21),
                     blobKey.data()),
                 0);
        QCOMPARE(plain, QByteArray("{\"a\":1}"));
    }

    void wrappedKeyRoundTripAndRefusals() {
        const SecretBytes key = SoftwareVaultCryptoService::generateMasterKey();
        const SecretBytes secret = SecretBytes::copyOf("secret");
        const QByteArray wrapped = SoftwareVaultCryptoService::wrapMasterKey(key, kFastVaultKdf, secret);
        const Json object = Json::parse(wrapped.toStdString());
        QStringList members;
        for (const auto& item : object.items())
            members << QString::fromStdString(item.key());
        // The order of the members is part of the comparison, not just their names.
        QCOMPARE(members, (QStringList{"v", "kdf", "m", "t", "p", "salt", "nonce", "wrapped"}));
        // Padded base64 turns 16 bytes into 24 characters, 12 bytes into 16 and 48 bytes into 64.
        QCOMPARE(object["salt"].get<std::string>().size(), size_t(24));
        QCOMPARE(object["nonce"].get<std::string>().size(), size_t(16));
        QCOMPARE(object["wrapped"].get<std::string>().size(), size_t(64));
        QVERIFY(!wrapped.contains(' '));
        QCOMPARE(keyBytes(SoftwareVaultCryptoService::unwrapMasterKey(secret, wrapped)), keyBytes(key));
        // The stored cost is used as it stands.
        const QByteArray costly = SoftwareVaultCryptoService::wrapMasterKey(key, VaultKdfParams{16, 2, 1}, secret);
        // Unwrapping is given only the secret and the bytes, so the cost must come from the stored
        // members. A reader with a fixed cost would open the first key and fail on this one.
        QCOMPARE(keyBytes(SoftwareVaultCryptoService::unwrapMasterKey(secret, costly)), keyBytes(key));

        // Turns the outcome into text: the code of the exception, or "opened" when the key could
        // be unwrapped. Another exception type is not caught and fails the test.
        const auto failure = [](const QByteArray& typed, const QByteArray& bytes) {
            try {
                SoftwareVaultCryptoService::unwrapMasterKey(SecretBytes::copyOf(typed), bytes);
            } catch (const VaultCryptoException& e) {
                return e.code();
            }
            return QStringLiteral("opened");
        };
        // A wrong secret on sound bytes has a code of its own. In the rows below the secret is
        // right and the bytes are not.
        QCOMPARE(failure("wrong", wrapped), QStringLiteral("wrong_key"));
        QCOMPARE(failure("secret", wrappedWith(wrapped, "v", Json(2))), QStringLiteral("bad_format"));
        QCOMPARE(failure("secret", wrappedWith(wrapped, "kdf", Json("scrypt"))), QStringLiteral("bad_format"));
        QCOMPARE(failure("secret", wrappedWith(wrapped, "salt", Json("not base64!"))), QStringLiteral("bad_format"));
        // The cost is given as text instead of a number. It is refused and not converted.
        QCOMPARE(failure("secret", wrappedWith(wrapped, "m", Json("8"))), QStringLiteral("bad_format"));
        QCOMPARE(failure("secret", "not json"), QStringLiteral("bad_format"));
    }

    void scrubbedCodes() {
        // The parameter is taken by its own type, so make_exception_ptr keeps the concrete class
        // by which scrubVaultError picks the code.
        const auto scrub = [](auto error) { return scrubVaultError(std::make_exception_ptr(error)).code(); };
        // System error 2 means that the file does not exist and gets a word. Error 5 keeps its
        // number, and an error without a number becomes plain io_error. The path is left out of
        // the code in all three cases.
        QCOMPARE(scrub(FileSystemException(QStringLiteral("open"), QStringLiteral("/secret/name"), OsError{{}, 2})),
                 QStringLiteral("not_found"));
        QCOMPARE(scrub(FileSystemException(QStringLiteral("open"), QStringLiteral("/x"), OsError{{}, 5})),
                 QStringLiteral("io_error_5"));
        QCOMPARE(scrub(FileSystemException(QStringLiteral("size"), QString(), OsError{})), QStringLiteral("io_error"));
        QCOMPARE(scrub(VaultCryptoException(QStringLiteral("wrong_key"))), QStringLiteral("wrong_key"));
        QCOMPARE(scrub(VaultException(QStringLiteral("vault_reset_in_progress"))),
                 QStringLiteral("vault_reset_in_progress"));
        // Unlike the two exceptions above, a state error does not pass its own code on; it becomes
        // internal_error.
        QCOMPARE(scrub(VaultStateError(QStringLiteral("vault_commit_ownership_mismatch"))),
                 QStringLiteral("internal_error"));
        QString parseError;
        // The parser throws its own exception type, so it is taken up with current_exception()
        // just as it was thrown.
        try {
            const Json broken = Json::parse("{");
            Q_UNUSED(broken);
        } catch (...) {
            parseError = scrubVaultError(std::current_exception()).code();
        }
        QCOMPARE(parseError, QStringLiteral("internal_error"));
        // This exception also carries a code, but scrubVaultError does not pass it on and answers
        // with the general one.
        QCOMPARE(scrub(VaultAuthException(QStringLiteral("wrong_secret"))), QStringLiteral("unknown_error"));
    }
};

KORVEL_TEST_CLASS(TstVaultFormat);
#include "tst_vault_format.moc"
