/*
 * Checks which waits for the disk the library asks for, and what is left when such a wait fails.
 * RecordingSync takes the place of the system's sync in the repository and the root service, notes
 * the waits and either passes them on or answers EIO. The tests compare its full list, so an extra
 * wait fails them as well as a missing one. They then look at files, rows and the confirmed root
 * to see that a failed wait leaves the old state.
 */
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/library/data/library_root_service.h"
#include "features/library/data/library_sync.h"
#include "library_fixture.h"
#include "support/test_registry.h"

#include <QMutex>
#include <cerrno>

using namespace korvel;
using namespace korvel::test;

namespace {

// Each wait for the disk, in order; the waits of one kind fail with EIO
// when asked.
class RecordingSync final : public LibrarySync {
public:
    // One of the kinds passed to note: file, folder or filesystem. Left unset it matches none of
    // them. It is written without the lock, so set it before the object is put to use.
    QString failing;

    int syncFile(int fd, const QString& path) override
    {
        return note(QStringLiteral("file"), path, [&] { return systemLibrarySync()->syncFile(fd, path); });
    }
    int syncFolder(const QString& folder) override
    {
        return note(QStringLiteral("folder"), folder, [&] { return systemLibrarySync()->syncFolder(folder); });
    }
    int syncFileSystem(const QString& folder) override
    {
        return note(QStringLiteral("filesystem"), folder, [&] { return systemLibrarySync()->syncFileSystem(folder); });
    }

    // The list is copied under the lock, so the caller holds a snapshot that later waits do not
    // change.
    QStringList waits() const
    {
        QMutexLocker lock(&m_mutex);
        return m_waits;
    }

private:
    // The wait is noted before its outcome is decided, so a failing one is listed too. With EIO
    // the real sync is not called. The lock is held during the real call, which keeps the list in
    // the order the syncs ran; the callable must not come back into this object, as the mutex is
    // not recursive.
    template <class F>
    int note(const QString& kind, const QString& path, F&& sync)
    {
        QMutexLocker lock(&m_mutex);
        m_waits << kind + QLatin1Char(':') + path;
        return kind == failing ? EIO : sync();
    }

    // Mutable because waits() is const and still has to lock it.
    mutable QMutex m_mutex;
    QStringList m_waits;
};

} // namespace

class LibrarySyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The renamed folder's parent is waited for before the commit: when the
    // wait fails, the new name is not stored, the folder gets its old name
    // back and no journal row is left.
    void aRenameWaitsForItsFolderBeforeTheCommit_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("synced") << false;
        QTest::newRow("sync failed") << true;
    }

    void aRenameWaitsForItsFolderBeforeTheCommit()
    {
        QFETCH(bool, fails);
        LibraryFixture f;
        const LibraryCollection trips = f.create(QStringLiteral("Trips"));
        const auto sync = std::make_shared<RecordingSync>();
        if (fails)
            sync->failing = QStringLiteral("folder");
        const auto repository = std::make_shared<LibraryRepositoryImpl>(f.db, nullptr, nullptr, sync);

        const auto renamed = waitTask(repository->renameCollection(trips.id, f.root, QStringLiteral("Journeys")));
        QCOMPARE(renamed.isSuccess(), !fails);
        // Exactly one wait in both rows: putting the old name back after a failure asks for no
        // second one through this object.
        QCOMPARE(sync->waits(), QStringList{QStringLiteral("folder:") + f.root});
        QCOMPARE(f.text(QStringLiteral("SELECT name FROM library_collections")),
                 fails ? QStringLiteral("Trips") : QStringLiteral("Journeys"));
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
        // The two folder checks are opposites: with fails true Trips is there and Journeys is not,
        // with false the reverse.
        QCOMPARE(QFileInfo(f.folder(QStringLiteral("Trips"))).isDir(), fails);
        QCOMPARE(QFileInfo(f.folder(QStringLiteral("Journeys"))).isDir(), !fails);
    }

    // A batch whose new names may not be on the disk is put back whole.
    void aFailedFolderWaitPutsTheBatchBack()
    {
        LibraryFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        const qint64 one = f.addDownload(f.folder(QStringLiteral("one.mp4")));
        const qint64 two = f.addDownload(f.folder(QStringLiteral("two.mp4")));
        // There is no WHERE, so both downloads get the method.
        f.exec(QStringLiteral("downloads"), QStringLiteral("UPDATE downloads SET download_method = 'native_direct'"));
        const auto sync = std::make_shared<RecordingSync>();
        sync->failing = QStringLiteral("folder");
        const auto repository = std::make_shared<LibraryRepositoryImpl>(f.db, nullptr, nullptr, sync);

        const auto moved = waitTask(repository->moveCompletedDownloads(music.id, {one, two}, f.root));
        QVERIFY(moved.isFailure());
        // This is the system's text for EIO, so the cause of the failed wait reaches the caller's
        // message.
        QVERIFY2(libraryFailureText(moved).contains(QLatin1String("Input/output error")), qPrintable(libraryFailureText(moved)));
        // Two files moved into one folder give one wait, on that target folder, not one for each
        // file.
        QCOMPARE(sync->waits(), QStringList{QStringLiteral("folder:") + f.folder(QStringLiteral("Music"))});
        for (const char* name : {"one.mp4", "two.mp4"}) {
            QVERIFY(QFileInfo(f.folder(QLatin1String(name))).isFile());
            QVERIFY(!QFileInfo::exists(f.folder(QStringLiteral("Music/") + QLatin1String(name))));
        }
        // Both rows still name the root as their folder, in agreement with the files checked
        // above.
        QCOMPARE(f.count(QStringLiteral("downloads"), QStringLiteral("save_path = '%1'").arg(f.root)), 2);
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
    }

    // The copied root's file system is waited for once; when that fails
    // the old root stays confirmed and its files untouched.
    void aRootCopyWaitsForItsFileSystem_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("synced") << false;
        QTest::newRow("sync failed") << true;
    }

    void aRootCopyWaitsForItsFileSystem()
    {
        QFETCH(bool, fails);
        LibraryFixture f;
        const auto sync = std::make_shared<RecordingSync>();
        if (fails)
            sync->failing = QStringLiteral("filesystem");
        LibraryRootService roots(f.db, std::nullopt, std::make_shared<ProcessWorkAdmissionGate>(), nullptr, sync);
        QDir().mkpath(f.root);
        QVERIFY(waitTask(roots.confirm(f.root)).isSuccess());
        f.addDownload(f.folder(QStringLiteral("song.mp3")));
        const QString next = f.dir.filePath(QStringLiteral("Moved"));

        QCOMPARE(waitTask(roots.changeRoot(true, next)).isSuccess(), !fails);
        // The list holds neither file nor folder waits: the one file system wait covers the copy,
        // and confirming the root asked for none.
        QCOMPARE(sync->waits(), QStringList{QStringLiteral("filesystem:") + next});
        // In either row exactly one of the two roots is confirmed: the new one after a synced
        // copy, the old one after a failed wait.
        QCOMPARE(waitTask(roots.isConfirmed(next)), !fails);
        QCOMPARE(waitTask(roots.isConfirmed(f.root)), fails);
        QVERIFY(QFileInfo(f.folder(QStringLiteral("song.mp3"))).isFile());
    }
};

KORVEL_TEST_CLASS(LibrarySyncTest);
#include "tst_library_sync.moc"
