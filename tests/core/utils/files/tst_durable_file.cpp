/*
 * Writes small files through writeFileDurably() and DurableFileWriter in a fresh temporary folder
 * and checks what is left on disk. The tests follow one pattern: perform a write or make it fail,
 * then compare the target's content and list the folder for stray files. Between them they cover
 * replacing, create-only writes, named staging files, writing in parts, and targets that cannot be
 * written.
 */
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace korvel;

namespace {
// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Whatever the write leaves besides the target.
QStringList leftovers(const QTemporaryDir& dir, const QString& target)
{
    // Hidden files are listed too, so a temporary file with a leading dot would not go unnoticed;
    // folders are not listed.
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(target);
    return names;
}

unsigned modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Drops the file type and keeps the permission bits: a regular file's 0100644 becomes 0644.
    return info.st_mode & 0777;
}
} // namespace

class DurableFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replacesTheWholeFileWithItsMode_data()
    {
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("shared") << 0644u;
        QTest::newRow("private") << 0600u;
    }

    void replacesTheWholeFileWithItsMode()
    {
        QFETCH(unsigned, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("state.json"));
        writeFileDurably(path, QByteArray("a much longer first content"), {mode, true});
        // The new content is shorter on purpose: 6 bytes over 27 would leave 21 old bytes behind
        // if the file were overwritten in place without being cut.
        writeFileDurably(path, QByteArray("second"), {mode, true});
        QCOMPARE(read(path), QByteArray("second"));
        QCOMPARE(modeOf(path), mode);
        QCOMPARE(leftovers(dir, QStringLiteral("state.json")), QStringList());
    }

    void createOnlyNeverTouchesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("key"));
        // The second option is false here, which makes the write create-only: it works for a new
        // path and fails for an existing one.
        writeFileDurably(path, QByteArray("first"), {0600, false});
        try {
            writeFileDurably(path, QByteArray("second"), {0600, false});
            QFAIL("a second create-only write must fail");
        } catch (const FileSystemException& error) {
            // Checks the code as well as the type, so a failure for some other reason does not
            // pass.
            QCOMPARE(error.osError().code, kErrorFileExists);
        }
        QCOMPARE(read(path), QByteArray("first"));
        QCOMPARE(leftovers(dir, QStringLiteral("key")), QStringList());
    }

    void aNamedStagingFileIsExclusiveAndGoesAway()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("0001.json"));
        const QString staging = dir.filePath(QStringLiteral("0001.write"));
        // The third option names the staging file, which must be gone once the write has
        // succeeded.
        writeFileDurably(path, QByteArray("first"), {0600, false, staging});
        QCOMPARE(read(path), QByteArray("first"));
        QVERIFY(!QFileInfo::exists(staging));

        // A staging name already taken (here by a link to elsewhere) is never
        // followed nor removed, and the target is not written.
        const QString next = dir.filePath(QStringLiteral("0002.json"));
        const QString nextStaging = dir.filePath(QStringLiteral("0002.write"));
        // The link points at 0001.json, so a write that followed it would damage that file; the
        // last check of this test reads it for that reason.
        QVERIFY(QFile::link(path, nextStaging));
        QVERIFY_THROWS_EXCEPTION(FileSystemException,
                                 writeFileDurably(next, QByteArray("second"), {0600, false, nextStaging}));
        QVERIFY(QFileInfo(nextStaging).isSymLink());
        QVERIFY(!QFileInfo::exists(next));
        QCOMPARE(read(path), QByteArray("first"));
    }

    // A file written part by part: the target keeps its old content until the
    // commit, and a writer dropped before it leaves the target as it was.
    void aWriterInPartsPutsTheFileInPlaceOnlyAtItsCommit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.csv"));
        writeFileDurably(path, QByteArray("old"));
        {
            // Goes out of scope without a commit, which must discard both parts and the temporary
            // file.
            DurableFileWriter dropped(path);
            dropped.append(QByteArray("never "));
            dropped.append(QByteArray("kept"));
        }
        QCOMPARE(read(path), QByteArray("old"));
        QCOMPARE(leftovers(dir, QStringLiteral("history.csv")), QStringList());

        DurableFileWriter writer(path);
        writer.append(QByteArray("first,"));
        // An empty part is accepted and adds nothing, so the result is "first," plus "second".
        writer.append(QByteArray());
        writer.append(QByteArray("second"));
        QCOMPARE(read(path), QByteArray("old"));
        writer.commit();
        QCOMPARE(read(path), QByteArray("first,second"));
        QCOMPARE(leftovers(dir, QStringLiteral("history.csv")), QStringList());
        // A commit finishes the writer: a later append throws and the file in place keeps its
        // content.
        QVERIFY_THROWS_EXCEPTION(FileSystemException, writer.append(QByteArray("late")));
        QCOMPARE(read(path), QByteArray("first,second"));
    }

    void aFolderThatIsMissingFailsAndLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/state.json"));
        QVERIFY_THROWS_EXCEPTION(FileSystemException, writeFileDurably(path, QByteArray("x")));
        QVERIFY(!QFile::exists(path));
        // Lists folders as well as files, so it also shows that the missing parent folder was not
        // created.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void aTargetThatIsAFolderKeepsItsPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("taken"));
        QVERIFY(QDir().mkpath(path));
        // The failure comes from the target being a folder, and the temporary file must be cleared
        // away in that case too.
        QVERIFY_THROWS_EXCEPTION(FileSystemException, writeFileDurably(path, QByteArray("x")));
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(leftovers(dir, QStringLiteral("taken")), QStringList());
    }
};

KORVEL_TEST_CLASS(DurableFileTest);
#include "tst_durable_file.moc"
