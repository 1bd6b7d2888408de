/*
 * Checks how cookies are kept on disk and how older traces of them are removed. A lease file has
 * to be readable by its owner alone and to vanish with the lease object, and the cleaner may
 * delete only entries whose name and kind both fit. The tests work on real files in temporary
 * folders, where modeOf reads the permission bits, or on a preference store held in memory.
 */
#include "core/auth/cookie_lease_file.h"
#include "core/auth/legacy_cookie_cleaner.h"
#include "core/errors/app_exception.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Uses lstat, so a link reports on itself and not on its target. The mask drops the file type bits
// and keeps the permissions. A path that can't be read gives 0, which equals neither 0700 nor 0600
// and so fails the comparison.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

void touch(const QString& path)
{
    QFile file(path);
    // Returns from touch() only: the failure is recorded, but the calling test runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class CookieFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leaseIsPrivateAndGoesWithTheRun()
    {
        QTemporaryDir root;
        const QString folder = cookieFolderUnder(root.path() + u"/support"_s);
        QString path;
        {
            // The lease lives only inside these braces. Its end deletes the file, which is why the
            // path is copied out for the check after the block.
            const auto lease = CookieLeaseFile::create(folder, u"# Netscape HTTP Cookie File\n"_s);
            path = lease->path();
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
            QVERIFY(QFileInfo(path).fileName().startsWith(u"korvel_cookie_lease_"_s));
            QCOMPARE(modeOf(folder), mode_t(0700));
            QCOMPARE(modeOf(path), mode_t(0600));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("# Netscape HTTP Cookie File\n"));
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    void folderOpenToOthersIsClosedAndALinkIsRefused()
    {
        QTemporaryDir root;
        const QString folder = root.path() + u"/cookies"_s;
        QVERIFY(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0777);
        // The folder already exists with mode 0777, so this proves that an existing folder is
        // narrowed and not merely that a new one is made private.
        privateCookieFolder(folder);
        QCOMPARE(modeOf(folder), mode_t(0700));

        const QString elsewhere = root.path() + u"/elsewhere"_s;
        QVERIFY(QDir().mkpath(elsewhere));
        const QString link = root.path() + u"/linked"_s;
        QVERIFY(QFile::link(elsewhere, link));
        QVERIFY_THROWS_EXCEPTION(AppException, CookieLeaseFile::create(link, u"x"_s));
        // Shows that the refusal comes before anything is written through the link.
        QVERIFY(QDir(elsewhere).isEmpty());
    }

    void legacyFilesAreSweptOnlyFromThePrivateFolder()
    {
        QTemporaryDir root;
        const QString folder = root.path() + u"/cookies"_s;
        QVERIFY(QDir().mkpath(folder));
        touch(folder + u"/ytdlp_cookies_1.txt"_s);
        touch(folder + u"/ytdlp_cookies_2.txt"_s);
        touch(folder + u"/ytdlp_cookies_3.log"_s);
        touch(folder + u"/other.txt"_s);
        // A folder with a fitting name, which the sweep must not count or delete as a file.
        QVERIFY(QDir().mkpath(folder + u"/ytdlp_cookies_dir.txt"_s));
        const QString outside = root.path() + u"/ytdlp_cookies_victim.txt"_s;
        touch(outside);
        QVERIFY(QFile::link(outside, folder + u"/ytdlp_cookies_link.txt"_s));

        // Only files 1 and 2 go. The others stay because of the ending .log, the name other.txt,
        // being a folder, or being a link.
        QCOMPARE(test::waitTask(LegacyCookiePreferencesCleaner::cleanCookieFiles(folder)), 2);
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(QFileInfo(folder + u"/ytdlp_cookies_link.txt"_s).isSymLink());
        QVERIFY(QFileInfo::exists(folder + u"/ytdlp_cookies_3.log"_s));
        QVERIFY(QFileInfo::exists(folder + u"/other.txt"_s));
        // A folder that doesn't exist counts as nothing to clean, not as an error.
        QCOMPARE(test::waitTask(LegacyCookiePreferencesCleaner::cleanCookieFiles(root.path() + u"/missing"_s)), 0);
    }

    void legacyPreferences()
    {
        auto store = test::waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        for (const QString& key : {u"platform_cookie_youtube"_s, u"platform_cookies_list"_s,
                                   u"platform_cookie_expiry_youtube"_s, u"platform_cookie_saved_tiktok"_s,
                                   u"platform_cookies"_s, u"theme"_s})
            QVERIFY(test::waitTask(store->setString(key, u"x"_s)));
        // Four of the six keys go. "platform_cookies" stays although it begins like the others, so
        // a plain match on "platform_cookie" would delete too much.
        QCOMPARE(test::waitTask(LegacyCookiePreferencesCleaner::clean(*store)), 4);
        QStringList left = store->getKeys();
        left.sort();
        QCOMPARE(left, (QStringList{u"platform_cookies"_s, u"theme"_s}));
    }
};

KORVEL_TEST_CLASS(CookieFilesTest);
#include "tst_cookie_files.moc"
