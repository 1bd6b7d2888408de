/*
 * Checks that a private folder is accepted only when it is a real folder of the current user, and
 * that it ends up with mode 0700. FixedPathService builds its temporary folder under the cache on
 * the same terms, and keepTemporaryFilesPrivate then points TMPDIR there for this process and its
 * children. The tests put a link in the folder's place to see each of these calls refuse it.
 */
#include "core/platform/private_folder.h"
#include "core/platform/path_service.h"
#include "core/platform/private_temp_environment.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace korvel;

namespace {

// Uses lstat, so a link is reported itself and not its target. The mask keeps the permission bits
// with setuid, setgid and sticky; a failed call gives 0, which matches none of the expected modes.
mode_t folderMode(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

class PrivateFolderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preparesOnlyAFolderOfThisUser_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<PrivateFolderStatus>("expected");
        QTest::newRow("missing, with missing parents") << "none" << PrivateFolderStatus::ready;
        QTest::newRow("ours, open to others") << "loose" << PrivateFolderStatus::ready;
        QTest::newRow("a link to our own folder") << "link" << PrivateFolderStatus::notAFolder;
        QTest::newRow("a plain file") << "file" << PrivateFolderStatus::notAFolder;
        QTest::newRow("another user's folder") << "foreign" << PrivateFolderStatus::otherOwner;
    }

    void preparesOnlyAFolderOfThisUser()
    {
        QFETCH(QString, setup);
        QFETCH(PrivateFolderStatus, expected);
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("a/b/private"));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("a/b"))));
        const QByteArray name = QFile::encodeName(path);
        if (setup == QLatin1String("loose")) {
            QVERIFY(::mkdir(name.constData(), 0777) == 0);
            // The umask trims the mode given to mkdir, for example 0777 to 0755 under 022, so
            // chmod sets it in full.
            QVERIFY(::chmod(name.constData(), 0777) == 0);
        } else if (setup == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("target"))));
            // 0755 differs from the 0700 that preparation sets, so a change made through the link
            // would show at the end.
            QVERIFY(::chmod(QFile::encodeName(root.filePath(QStringLiteral("target"))).constData(), 0755) == 0);
            QVERIFY(QFile::link(root.filePath(QStringLiteral("target")), path));
        } else if (setup == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (setup == QLatin1String("foreign")) {
            // Changing the owner needs root. The skip ends this row alone; the other rows still
            // run.
            if (::geteuid() != 0)
                QSKIP("Only root can give a folder to another user");
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
        } else {
            // For "none" the parents go as well, so preparation has to create the whole chain.
            QVERIFY(QDir(root.filePath(QStringLiteral("a"))).removeRecursively());
        }

        QCOMPARE(preparePrivateFolder(path), expected);
        if (expected == PrivateFolderStatus::ready)
            QCOMPARE(folderMode(path), mode_t(0700));
        // Nothing is changed through a link.
        if (setup == QLatin1String("link"))
            QCOMPARE(folderMode(root.filePath(QStringLiteral("target"))), mode_t(0755));
    }

    void temporaryFolderIsPrivateAndInTheCache()
    {
        QTemporaryDir root;
        const FixedPathService paths(root.filePath(QStringLiteral("support")), root.filePath(QStringLiteral("cache")));
        const QString folder = paths.temporaryDirectory();
        QCOMPARE(folder, root.filePath(QStringLiteral("cache/tmp")));
        QCOMPARE(folderMode(folder), mode_t(0700));

        // The folder must go first, because a link cannot be made over an existing name. The link
        // leads to a real folder of this user, so it is the link itself that gets refused.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(root.path(), folder));
        QVERIFY_THROWS_EXCEPTION(std::exception, paths.temporaryDirectory());
    }

    // What a child sets aside in "the" temporary folder (a tool's copy of a
    // browser's cookie database) lands in the private one, as do Qt's own
    // temporary files; an unusable private folder changes nothing.
    void childrenSetAsideTheirFilesInThePrivateFolder()
    {
        const QByteArray before = qgetenv("TMPDIR");
        // TMPDIR belongs to the whole process, so it is put back even when a check returns early.
        // A null value means it was unset, which is not the same as set but empty.
        const auto restore = qScopeGuard([&] { before.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", before); });
        QTemporaryDir root;
        const FixedPathService paths(root.filePath(QStringLiteral("support")), root.filePath(QStringLiteral("cache")));
        QVERIFY(keepTemporaryFilesPrivate(paths));
        const QString folder = root.filePath(QStringLiteral("cache/tmp"));

        QProcess child;
        // The child inherits the changed environment, so mktemp makes its folder wherever TMPDIR
        // now points.
        child.start(QStringLiteral("mktemp"), {QStringLiteral("-d")});
        QVERIFY(child.waitForFinished(30000));
        const QString made = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        QCOMPARE(QFileInfo(made).absolutePath(), folder);
        QCOMPARE(QDir::tempPath(), folder);

        // A marker value shows that the refused call below leaves the variable alone instead of
        // setting or clearing it.
        qputenv("TMPDIR", "/unchanged");
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(root.path(), folder));
        QVERIFY(!keepTemporaryFilesPrivate(paths));
        QCOMPARE(qgetenv("TMPDIR"), QByteArray("/unchanged"));
    }
};

KORVEL_TEST_CLASS(PrivateFolderTest);
#include "tst_private_folder.moc"
