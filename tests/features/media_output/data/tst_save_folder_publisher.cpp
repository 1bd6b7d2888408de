/*
 * Publishes files from a temporary workspace into a save folder beside it and checks what is then
 * on disk. Each test builds its own Folders, runs a SaveFolderPublisher and waits for its task,
 * through waitTask for the published path or failureOf for the exception. File sizes tell the
 * files apart: 64 bytes for the produced file, 3 for one already saved.
 */
#include "core/errors/error_is.h"
#include "features/media_output/data/save_folder_publisher.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
void writeSized(const QString& path, qint64 size) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// A workspace with one finished file and a save folder beside it.
struct Folders {
    // Must stay the first member: the paths below are initialised from temp.path() in declaration
    // order, and its destructor removes the whole tree when the test ends.
    QTemporaryDir temp;
    QString workspace = QDir(temp.path()).filePath(QStringLiteral("ws"));
    QString save = QDir(temp.path()).filePath(QStringLiteral("save"));
    QString produced = QDir(workspace).filePath(QStringLiteral("clip.mp4"));

    Folders() {
        QDir().mkpath(workspace);
        QDir().mkpath(save);
        writeSized(produced, 64);
    }
};
} // namespace

class SaveFolderPublisherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void publicationNeverReplaces() {
        Folders f;
        writeSized(QDir(f.save).filePath(QStringLiteral("clip.mp4")), 3);
        const QString published = waitTask(
            SaveFolderPublisher(f.save, f.workspace).publish(f.produced, QStringLiteral("clip.mp4")));
        // The name is taken, so the new file gets a numbered one; the sizes of 64 and 3 bytes show
        // that neither file overwrote the other.
        QCOMPARE(published, QDir(f.save).filePath(QStringLiteral("clip (1).mp4")));
        QCOMPARE(QFileInfo(published).size(), qint64(64));
        QCOMPARE(QFileInfo(QDir(f.save).filePath(QStringLiteral("clip.mp4"))).size(), qint64(3));
        // No staging file is left behind.
        QCOMPARE(QDir(f.save).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QVERIFY(isInsideFolder(f.produced, f.workspace));
        // This path starts with the workspace's own text but its .. leads to the sibling save
        // folder, so a comparison of plain prefixes would accept it.
        QVERIFY(!isInsideFolder(QDir(f.workspace).filePath(QStringLiteral("../save/clip.mp4")), f.workspace));
    }

    // A publisher confined to a workspace refuses a file outside it (here
    // through a link out of the workspace) and publishes nothing.
    void confinedPublisherRefusesOutsideFiles() {
        Folders f;
        const QString outside = QDir(f.temp.path()).filePath(QStringLiteral("outside.mp4"));
        writeSized(outside, 8);
        const QString linked = QDir(f.workspace).filePath(QStringLiteral("linked.mp4"));
        QVERIFY(QFile::link(outside, linked));
        const std::exception_ptr error =
            failureOf(SaveFolderPublisher(f.save, f.workspace).publish(linked, QStringLiteral("linked.mp4")));
        const auto refused = errorAs<SaveFolderPublicationException>(error);
        QVERIFY(refused);
        QCOMPARE(refused->message(), QStringLiteral("The packaged output is outside its workspace"));
        QVERIFY(!refused->diskFull());
        QCOMPARE(QDir(f.save).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

KORVEL_TEST_CLASS(SaveFolderPublisherTest);
#include "tst_save_folder_publisher.moc"
