/*
 * Checks which leftover folders StaleCredentialTempSweeper removes: a folder must match by name,
 * age and content, and one that fails on a single point stays. Each test builds folders with
 * back-dated times, runs one sweep over the temporary root, and compares both the returned count
 * of removed folders and what is left on disk.
 */
#include "core/utils/files/stale_temp_sweeper.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace korvel;

namespace {

// Sets access and modification time to the given number of hours ago; 7 hours is 25200 seconds.
// AT_SYMLINK_NOFOLLOW makes it act on a link and not on its target.
void setAge(const QString& path, qint64 hours) {
    const timespec when{time(nullptr) - hours * 3600, 0};
    const timespec times[2] = {when, when};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

// A folder with the given files; folder and files get the given age in hours.
QString makeFolder(const QDir& root, const QString& name, const QStringList& files, qint64 hours) {
    root.mkpath(name);
    const QString path = root.filePath(name);
    for (const QString& file : files) {
        // A name ending in a slash becomes a subfolder, which keeps its fresh time.
        if (file.endsWith(u'/')) {
            root.mkpath(name + u'/' + file);
            continue;
        }
        QFile f(path + u'/' + file);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        // Closing comes before the back-dating, since a later flush would renew the time.
        f.close();
        setAge(f.fileName(), hours);
    }
    // Adding entries renews the folder's own time, so its age is set last.
    setAge(path, hours);
    return path;
}

} // namespace

class StaleTempSweeperTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void credentialFolders() {
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        const QString onlyHeaders = makeFolder(root, ".korvel-ytdlp-auth-a1", {"headers.conf"}, 7);
        const QString extraFile = makeFolder(root, ".korvel-ytdlp-auth-b2", {"headers.conf", "other"}, 7);
        const QString empty = makeFolder(root, ".korvel-ytdlp-cookies-c3", {}, 7);
        // Differs from the first folder in age alone: 5 hours is too young, 7 is old enough.
        const QString young = makeFolder(root, ".korvel-ytdlp-auth-d4", {"headers.conf"}, 5);
        // Empty and old like the cookies folder above, but nothing follows the prefix, so the name
        // does not match.
        const QString bareprefix = makeFolder(root, ".korvel-ytdlp-auth-", {}, 7);
        const QString wrongFile = makeFolder(root, "korvel-browser-extract-e5", {"cookies.txt"}, 7);
        // The entry has an expected name but is a folder, which is enough to keep its parent.
        const QString subFolder = makeFolder(root, ".dunvale-gallery-proxy-f6", {"proxy.json/"}, 7);
        const QString userFolder = makeFolder(root, "my-videos", {}, 100);
        QFile plain(root.filePath(".korvel-ytdlp-auth-file"));
        plain.open(QIODevice::WriteOnly);
        plain.close();
        setAge(plain.fileName(), 100);
        QFile::link(userFolder, root.filePath(".korvel-ytdlp-auth-link"));

        // The two are the folder with just headers.conf and the empty cookies folder.
        QCOMPARE(test::waitTask(StaleCredentialTempSweeper::run(tmp.path())), 2);
        QVERIFY(!QFileInfo::exists(onlyHeaders));
        QVERIFY(!QFileInfo::exists(empty));
        for (const QString& kept :
             {extraFile, young, bareprefix, wrongFile, subFolder, userFolder, plain.fileName()})
            QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
        // isSymLink looks at the link itself, whereas exists would follow it to the user's folder.
        QVERIFY(QFileInfo(root.filePath(".korvel-ytdlp-auth-link")).isSymLink());
        QCOMPARE(test::waitTask(StaleCredentialTempSweeper::run(tmp.path())), 0);
    }

    void scratchFoldersUseTheNewestChange() {
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        const QString busy = makeFolder(root, "kvl_twopass_1", {"pass.log"}, 72);
        // The folder is 72 hours old but its log changed an hour ago; the newest time counts, so
        // work still in progress is not swept.
        setAge(busy + "/pass.log", 1);
        setAge(busy, 72);
        const QString stale = makeFolder(root, "kvl_stt_2", {"a.wav"}, 72);
        QCOMPARE(test::waitTask(StaleCredentialTempSweeper::runScratch(tmp.path())), 1);
        QVERIFY(QFileInfo::exists(busy));
        QVERIFY(!QFileInfo::exists(stale));
        // A root that does not exist gives a count of 0, not an error.
        QCOMPARE(test::waitTask(StaleCredentialTempSweeper::runScratch(tmp.filePath("missing"))), 0);
    }

    void galleryStagingFolders() {
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        const QString partial = makeFolder(root, ".dunvale-gdl-1", {"a.jpg.part", "b.part"}, 48);
        // One finished file among the partial ones is enough to keep the folder.
        const QString finished = makeFolder(root, ".dunvale-gdl-2", {"a.part", "video.mp4"}, 48);
        const QString nested = makeFolder(root, ".dunvale-gdl-3", {"sub/"}, 48);
        setAge(nested, 48);
        // The ending is matched by case, so "a.PART" does not count as a partial download.
        const QString upper = makeFolder(root, ".dunvale-gdl-4", {"a.PART"}, 48);
        QCOMPARE(test::waitTask(StaleCredentialTempSweeper::runGalleryCli(tmp.path())), 1);
        QVERIFY(!QFileInfo::exists(partial));
        QVERIFY(QFileInfo::exists(finished));
        QVERIFY(QFileInfo::exists(nested));
        QVERIFY(QFileInfo::exists(upper));

        const QString transfer = makeFolder(root, ".dunvale-gallery-direct-1", {"transfer.bin"}, 48);
        // The extra photo.jpg keeps this folder; only one holding transfer.bin alone is removed.
        const QString other =
            makeFolder(root, ".dunvale-gallery-direct-2", {"transfer.bin", "photo.jpg"}, 48);
        QCOMPARE(test::waitTask(StaleCredentialTempSweeper::runGalleryDirect(tmp.path())), 1);
        QVERIFY(!QFileInfo::exists(transfer));
        QVERIFY(QFileInfo::exists(other));
    }
};

KORVEL_TEST_CLASS(StaleTempSweeperTest);
#include "tst_stale_temp_sweeper.moc"
