/*
 * Checks how files are put in place without replacing others, and how their hashes and identities
 * are found. The publication tests move or link real files in temporary folders and read the error
 * code or the empty result that comes back. The digest tests swap the native hooks of FileDigest,
 * which are shared static state, and count the failures it records. They therefore depend on
 * cleanup() to restore that state after each test.
 */
#include "core/crypto/sha256.h"
#include "core/errors/app_exception.h"
#include "core/utils/files/file_digest.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace korvel;

namespace {

// A failed QVERIFY returns from this helper alone, not from the calling test. The file is flushed
// and closed when `file` goes out of scope.
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Gives 0 when the task succeeds, so comparing with an error code also proves that it failed.
// Exceptions of other types pass through to the test.
int codeOf(QCoro::Task<> task) {
    try {
        test::waitTask(std::move(task));
    } catch (const FileSystemException& error) {
        return error.osError().code;
    }
    return 0;
}

// A folder on another file system than `dir`, when the machine has one.
std::optional<QString> otherVolume(const QString& dir) {
    struct stat a {
    }, b{};
    // Equal device numbers mean the same file system, where a move would succeed and the volume
    // test would have nothing to show.
    if (::stat("/dev/shm", &b) != 0 || ::stat(QFile::encodeName(dir).constData(), &a) != 0 ||
        a.st_dev == b.st_dev)
        return std::nullopt;
    return QStringLiteral("/dev/shm");
}

} // namespace

class FilePublicationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void publishMovesTheFile() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("staging.part"));
        const QString target = dir.filePath(QStringLiteral("final.mp4"));
        write(source, "media");
        test::waitTask(publishFileWithoutReplacement(source, target));
        QVERIFY(!QFile::exists(source));
        QCOMPARE(test::readFile(target), QByteArray("media"));
    }

    void publishNeverReplaces() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("new"));
        const QString target = dir.filePath(QStringLiteral("taken"));
        write(source, "new");
        write(target, "old");
        QCOMPARE(codeOf(publishFileWithoutReplacement(source, target)), kErrorFileExists);
        // A refused publication must leave the source as well, so the caller still has its data.
        QCOMPARE(test::readFile(source), QByteArray("new"));
        QCOMPARE(test::readFile(target), QByteArray("old"));
    }

    void publishNeverCrossesVolumes() {
        QTemporaryDir dir;
        const auto other = otherVolume(dir.path());
        if (!other)
            QSKIP("no second file system here");
        QTemporaryDir far(*other + QStringLiteral("/korvel-test-XXXXXX"));
        const QString source = dir.filePath(QStringLiteral("file"));
        write(source, "data");
        // The move fails with its own code instead of falling back to a copy, and the source stays
        // where it was.
        QCOMPARE(codeOf(publishFileWithoutReplacement(source, far.filePath(QStringLiteral("file")))),
                 kErrorNotSameDevice);
        QVERIFY(QFile::exists(source));
        // Cloning reports the same obstacle differently: it gives an empty result and does not
        // throw.
        QCOMPARE(
            test::waitTask(cloneOrLinkFileWithoutReplacement(source, far.filePath(QStringLiteral("file")))),
            std::nullopt);
        QVERIFY(test::waitTask(diskVolumeIdentity(source)) != test::waitTask(diskVolumeIdentity(far.path())));
    }

    void hardLinkClone() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        const QString target = dir.filePath(QStringLiteral("target"));
        write(source, "data");
        QCOMPARE(test::waitTask(cloneOrLinkFileWithoutReplacement(source, target)), QStringLiteral("link"));
        // A hard link is a second name for the same file, so both paths must give one identity.
        QCOMPARE(test::waitTask(FileDigest::identityOf(target)),
                 test::waitTask(FileDigest::identityOf(source)));
        // The lambda drops the returned value, because codeOf() takes a task without one.
        // Capturing by reference works here since codeOf() waits for the task before the temporary
        // lambda is destroyed.
        QCOMPARE(
            codeOf([&]() -> QCoro::Task<> { co_await cloneOrLinkFileWithoutReplacement(source, target); }()),
            kErrorFileExists);
        // A missing source gives an empty result, whereas a taken target, as above, throws.
        QCOMPARE(test::waitTask(cloneOrLinkFileWithoutReplacement(dir.filePath(QStringLiteral("missing")),
                                                                  target + "2")),
                 std::nullopt);
        QCOMPARE(test::waitTask(diskVolumeIdentity(source)), test::waitTask(diskVolumeIdentity(dir.path())));
        QCOMPARE(test::waitTask(diskVolumeIdentity(dir.filePath(QStringLiteral("missing")))), std::nullopt);
    }

    void cloudSyncedFolders() {
        QTemporaryDir dir;
        qputenv("OneDrive", dir.path().toUtf8());
        QVERIFY(isCloudSyncedDirectory(dir.filePath(QStringLiteral("Videos"))));
        // This path begins with the same text as the synced folder but is a sibling of it, so a
        // plain prefix comparison would wrongly accept it.
        QVERIFY(!isCloudSyncedDirectory(dir.path() + QStringLiteral("-other")));
        // Removes the variable for later tests, and the next check shows that the earlier answer
        // was not remembered.
        qunsetenv("OneDrive");
        QVERIFY(!isCloudSyncedDirectory(dir.filePath(QStringLiteral("Videos"))));
    }
};

// Tests FileDigest with no hooks, with working and failing hooks, and with the native hash
// switched off. A native failure is counted, not thrown, so takeNativeFailures() is how a test
// tells which path produced an answer.
class FileDigestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Hooks, switch and failure count are static and would otherwise carry over into the next
    // test.
    void cleanup() {
        FileDigest::setNativeHooks(std::nullopt);
        FileDigest::setNativeHashOff({});
        FileDigest::takeNativeFailures();
    }

    void fallbackHashWithoutEngine() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("abc"));
        write(path, "abc");
        // Empties the count first, so the 2 expected below comes from this test's two passes.
        FileDigest::takeNativeFailures();
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(test::waitTask(FileDigest::sha256Of(path)),
                     QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        }
        QCOMPARE(FileDigest::takeNativeFailures(), 2);
        // Taking the count also resets it, so a second call gives 0.
        QCOMPARE(FileDigest::takeNativeFailures(), 0);
        QVERIFY_THROWS_EXCEPTION(crypto::Sha256Error,
                                 test::waitTask(FileDigest::sha256Of(dir.filePath("missing"))));
    }

    void engineAnswersWhenAllowed() {
        // The first hook answers for the hash and the second for the identity; here one works and
        // the other fails.
        FileDigest::setNativeHooks(NativeFileHooks{
            [](QString) -> QCoro::Task<QString> { co_return QStringLiteral("engine-hash"); },
            [](QString) -> QCoro::Task<QString> { throw PlainException(QStringLiteral("engine down")); }});
        // The answer comes straight from the hook, so the path does not have to exist.
        QCOMPARE(test::waitTask(FileDigest::sha256Of(QStringLiteral("/any"))), QStringLiteral("engine-hash"));
        QCOMPARE(test::waitTask(FileDigest::identityOf(QStringLiteral("/any"))), std::nullopt);
        QCOMPARE(FileDigest::takeNativeFailures(), 1);

        bool off = true;
        // The switch is asked through a function that refers to the local `off`, so cleanup() has
        // to remove it before another test uses FileDigest.
        FileDigest::setNativeHashOff([&] { return off; });
        QTemporaryDir dir;
        write(dir.filePath("abc"), "abc");
        QCOMPARE(test::waitTask(FileDigest::sha256Of(dir.filePath("abc"))),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // The file exists, yet its identity is empty while hooks are set but switched off. Neither
        // hook was called, so the failure count stays at 0.
        QCOMPARE(test::waitTask(FileDigest::identityOf(dir.filePath("abc"))), std::nullopt);
        QCOMPARE(FileDigest::takeNativeFailures(), 0);
    }

    // A hook that throws before it hands out its task still falls back.
    void aHookThatThrowsAtOnceFallsBack() {
        const auto throwsAtOnce = [](QString) -> QCoro::Task<QString> { throw PlainException(QStringLiteral("no engine")); };
        FileDigest::setNativeHooks(NativeFileHooks{throwsAtOnce, throwsAtOnce});
        QTemporaryDir dir;
        write(dir.filePath("abc"), "abc");
        QCOMPARE(test::waitTask(FileDigest::sha256Of(dir.filePath("abc"))),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // Only the hash is worked out locally when its hook fails; a failing identity hook gives
        // an empty identity even for an existing file.
        QCOMPARE(test::waitTask(FileDigest::identityOf(dir.filePath("abc"))), std::nullopt);
        // One failure for the hash call and one for the identity call.
        QCOMPARE(FileDigest::takeNativeFailures(), 2);
    }

    void localIdentityFollowsTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        write(path, "one");
        const auto first = test::waitTask(FileDigest::identityOf(path));
        QVERIFY(first);
        QCOMPARE(test::waitTask(FileDigest::identityOf(path)), first);
        // Rewrites the same path, from 3 bytes to 7, so the identity has to depend on more than
        // the name.
        write(path, "changed");
        QVERIFY(test::waitTask(FileDigest::identityOf(path)) != first);
        // A folder has no identity, and asking for one is not an error.
        QCOMPARE(test::waitTask(FileDigest::identityOf(dir.path())), std::nullopt);
    }
};

KORVEL_TEST_CLASS(FilePublicationTest);
KORVEL_TEST_CLASS(FileDigestTest);
#include "tst_file_publication.moc"
