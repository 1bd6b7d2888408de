#include "features/library/data/library_root_service.h"
#include "library_fixture.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QProcess>
#include <fcntl.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr int kFiles = 8;
constexpr qint64 kFileBytes = qint64(256) << 20;

// A file of `kFileBytes`, sparse but for its own first and last bytes, so a
// copy reads every byte and a file copied from another shows it.
void writeSparseFile(const QString& path, const QByteArray& mark)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::pwrite(fd, mark.constData(), size_t(mark.size()), 0), ssize_t(mark.size()));
    QCOMPARE(::pwrite(fd, mark.constData(), size_t(mark.size()), kFileBytes - mark.size()), ssize_t(mark.size()));
    ::close(fd);
}

// Every entry under the folder, relative, with a file's size, change time
// and its first and last bytes.
QStringList inventory(const QString& folder, bool withTimes)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString line = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isFile()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return {QStringLiteral("unreadable ") + path};
            const QByteArray head = file.read(16);
            file.seek(file.size() - 16);
            line += QLatin1Char(' ') + QString::number(file.size()) + QLatin1Char(' ') + QString::fromLatin1(head) +
                    QString::fromLatin1(file.read(16));
            if (withTimes)
                line += QLatin1Char(' ') + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
        }
        out << line;
    }
    out.sort();
    return out;
}

// The changer program on the database towards `folder`, killed at
// `killAt` when given; its exit.
struct Run {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QString errors;
};

Run runChanger(const QString& database, const QString& folder, const QString& killAt = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!killAt.isEmpty()) {
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KORVEL_KILL_SWITCH));
        environment.insert(QStringLiteral("KORVEL_KILL_AT"), killAt);
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVEL_ROOT_CHANGER), {database, folder});
    Run run;
    if (!process.waitForFinished(300'000)) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("the changer did not end");
        return run;
    }
    run.status = process.exitStatus();
    run.code = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// A 2 GiB Library Root copied to another folder by a process killed
// midway, then started again as a restart would.
class LibraryRootCopyKillTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aCopyKilledMidwayWaitsForItsOwnFolderAndKeepsTheOriginals()
    {
        LibraryFixture f;
        const QString database = QDir(f.dir.path()).filePath(QStringLiteral("library.db"));
        const QString next = f.dir.filePath(QStringLiteral("Moved"));
        const QString other = f.dir.filePath(QStringLiteral("Other"));
        const auto confirmed = [&](const QString& folder) {
            return waitTask(LibraryRootService(f.db, std::nullopt).isConfirmed(folder));
        };
        // The changer is a process of its own: this one lets go of the
        // database while it runs, and opens it again after, as a restart does.
        const auto changer = [&](const QString& folder, const QString& killAt = {}) {
            QCoro::waitFor(f.db->close());
            const Run run = runChanger(database, folder, killAt);
            f.db = std::make_shared<AppDatabase>(database);
            return run;
        };
        QDir().mkpath(f.root);
        QVERIFY(waitTask(LibraryRootService(f.db, std::nullopt).confirm(f.root)).isSuccess());
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        const qint64 download = f.addDownload(f.folder(QStringLiteral("Music/song.mp3")), QStringLiteral("completed"), music.id);
        for (int i = 0; i < kFiles; ++i)
            writeSparseFile(f.folder(QStringLiteral("Music/part %1.bin").arg(i)), QByteArray(16, char('a' + i)));
        const QStringList originals = inventory(f.root, true);

        // Killed just before the fifth file's part is renamed into place:
        // four files are there, the fifth is a part file.
        const Run killed = changer(next, QStringLiteral("publish:before:%1/:5").arg(next));
        QVERIFY2(killed.status == QProcess::CrashExit,
                 qPrintable(QStringLiteral("ended with %1: ").arg(killed.code) + killed.errors));
        const QDir cut(QDir(next).filePath(QStringLiteral("Music")));
        QCOMPARE(cut.entryList(QDir::Files).size(), 4);
        QCOMPARE(cut.entryList({QStringLiteral(".dunvale-*.part")}, QDir::Files | QDir::Hidden).size(), 1);

        // After the kill no folder is the confirmed root, the original tree
        // is as it was, and only the pending move's own folder finishes it.
        QVERIFY(!confirmed(f.root));
        QVERIFY(!confirmed(next));
        QCOMPARE(inventory(f.root, true), originals);
        const Run elsewhere = changer(other);
        QCOMPARE(elsewhere.code, 1);
        QVERIFY2(elsewhere.errors.contains(QStringLiteral("Finish the pending Library Root recovery first")),
                 qPrintable(elsewhere.errors));
        QVERIFY(!QFileInfo::exists(other));
        QVERIFY(!confirmed(f.root));

        const Run finished = changer(next);
        QVERIFY2(finished.status == QProcess::NormalExit && finished.code == 0, qPrintable(finished.errors));
        QVERIFY(confirmed(next));
        QCOMPARE(inventory(next, false), inventory(f.root, false));
        QCOMPARE(inventory(f.root, true), originals);
        QCOMPARE(f.text(QStringLiteral("SELECT save_path FROM downloads WHERE id = ?1"), {download}),
                 QDir(next).filePath(QStringLiteral("Music")));
        QCOMPARE(f.text(QStringLiteral("SELECT value FROM app_settings WHERE key = ?1"), {LibraryRootService::rootOperationKey}),
                 QString());
    }
};

KORVEL_TEST_CLASS(LibraryRootCopyKillTest);
#include "tst_library_root_copy_kill.moc"
