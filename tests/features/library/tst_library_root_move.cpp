/*
 * Changes the Library Root of a small library within the test's own process, then compares folder
 * trees, database rows and the confirmed root with their state before. RootMove prepares the
 * confirmed root, one collection with two files and a download row, and the gate the service
 * shares with the tests. treeOf gives a sorted listing, so two trees match when they hold the same
 * paths and sizes. One change succeeds, one resumes after a cut, and two are refused.
 */
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/library/data/library_root_service.h"
#include "library_fixture.h"
#include "support/test_registry.h"

#include <QDirIterator>

using namespace korvel;
using namespace korvel::test;

namespace {

// Every entry under the folder, relative, with its size for a file.
QStringList treeOf(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A folder gets the word dir instead of a size, so listings do not depend on how the file
        // system sizes folders.
        out << QDir(folder).relativeFilePath(path) + QLatin1Char(':') +
                   (it.fileInfo().isDir() ? QStringLiteral("dir") : QString::number(it.fileInfo().size()));
    }
    // QDirIterator promises no order, and the lists are compared entry by entry.
    out.sort();
    return out;
}

// Members are built in the order declared: roots takes f.db and gate, so both must stay above it.
struct RootMove {
    LibraryFixture f;
    std::shared_ptr<ProcessWorkAdmissionGate> gate = std::make_shared<ProcessWorkAdmissionGate>();
    LibraryRootService roots{f.db, std::nullopt, gate};
    QString next = f.dir.filePath(QStringLiteral("Moved"));
    qint64 download = 0;

    RootMove()
    {
        QDir().mkpath(f.root);
        QVERIFY(waitTask(roots.confirm(f.root)).isSuccess());
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        download = f.addDownload(f.folder(QStringLiteral("Music/song.mp3")), QStringLiteral("completed"), music.id);
        // 3 << 20 is 3145728 bytes, so the tree lists this file as Music/big.bin:3145728.
        LibraryFixture::writeFile(f.folder(QStringLiteral("Music/big.bin")), QByteArray(3 << 20, 'x'));
    }
};

} // namespace

class LibraryRootMoveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aCopiedLibraryMovesItsRowsAndKeepsTheOriginals()
    {
        RootMove m;
        const QStringList before = treeOf(m.f.root);
        QVERIFY(waitTask(m.roots.changeRoot(true, m.next)).isSuccess());
        QCOMPARE(treeOf(m.next), before);
        // The root is copied, not moved: the old tree stays complete after success.
        QCOMPARE(treeOf(m.f.root), before);
        QVERIFY(waitTask(m.roots.isConfirmed(m.next)));
        // save_path holds the folder of the file, not the file itself, so Music/song.mp3 now gives
        // Music under the new root.
        QCOMPARE(m.f.text(QStringLiteral("SELECT save_path FROM downloads WHERE id = ?1"), {m.download}),
                 QDir(m.next).filePath(QStringLiteral("Music")));
    }

    void aCopyCutShortIsFinishedWithTheSameFolder()
    {
        RootMove m;
        const QStringList before = treeOf(m.f.root);
        // A copy killed midway: the record says "copying", a part file and
        // some files are there, and the root is not confirmed anywhere.
        m.f.exec(QStringLiteral("app_settings"),
                 QStringLiteral("INSERT OR REPLACE INTO app_settings (key, value) VALUES (?1, ?2)"),
                 {LibraryRootService::rootOperationKey,
                  QStringLiteral("{\"oldRoot\":\"%1\",\"newRoot\":\"%2\",\"phase\":\"copying\"}").arg(m.f.root, m.next)});
        LibraryFixture::writeFile(QDir(m.next).filePath(QStringLiteral("Music/.dunvale-big.bin.part")), "half");
        QVERIFY(!waitTask(m.roots.isConfirmed(m.f.root)));
        QVERIFY(!waitTask(m.roots.isConfirmed(m.next)));
        // While the record names m.next as the new root, another target is refused.
        QVERIFY(waitTask(m.roots.changeRoot(true, m.f.dir.filePath(QStringLiteral("Other")))).isFailure());
        QVERIFY(waitTask(m.roots.changeRoot(true, m.next)).isSuccess());
        // The listing includes hidden files, so equality also shows that the leftover part file is
        // gone.
        QCOMPARE(treeOf(m.next), before);
        QCOMPARE(treeOf(m.f.root), before);
        QVERIFY(waitTask(m.roots.isConfirmed(m.next)));
    }

    void aLinkInTheTreeStopsTheCopyBeforeAnything()
    {
        RootMove m;
        QVERIFY(QFile::link(m.f.dir.path(), m.f.folder(QStringLiteral("Music/escape"))));
        const auto changed = waitTask(m.roots.changeRoot(true, m.next));
        QCOMPARE(libraryFailureText(changed),
                 QStringLiteral("Library Root contains a symbolic link or reparse point that cannot be copied safely"));
        // Unlike a copy cut short, this refusal leaves the old root confirmed.
        QVERIFY(waitTask(m.roots.isConfirmed(m.f.root)));
        // An absent folder and an empty one both give an empty listing, so either passes.
        QVERIFY(treeOf(m.next).isEmpty());
    }

    void runningWorkHoldsTheRootInPlace()
    {
        RootMove m;
        // The lease comes from the gate that roots was built with, and the local keeps it through
        // the attempted change.
        const AdmissionLease work = m.gate->tryAcquireWork();
        QVERIFY(work);
        QCOMPARE(libraryFailureText(waitTask(m.roots.changeRoot(true, m.next))),
                 QStringLiteral("Wait for the current download action before changing the Library Root"));
        QVERIFY(!QFileInfo::exists(m.next));
        QVERIFY(waitTask(m.roots.isConfirmed(m.f.root)));
    }
};

KORVEL_TEST_CLASS(LibraryRootMoveTest);
#include "tst_library_root_move.moc"
