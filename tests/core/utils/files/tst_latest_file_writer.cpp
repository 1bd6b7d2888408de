/*
 * Checks LatestFileWriter, whose queued posts and direct writes target one file: the newest
 * content must win, and failures must stay silent. The tests call waitUntilIdle before reading
 * what post left, since that write happens in the background.
 */
#include "core/utils/files/latest_file_writer.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

// An unreadable file gives a marker text, so it cannot be mistaken for an empty one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class LatestFileWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void postsFoldIntoTheNewest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.json"));
        // Declared after the folder, the writer is destroyed before the folder is removed.
        LatestFileWriter writer(path);
        for (int at = 0; at < 200; ++at)
            writer.post(QByteArray::number(at));
        writer.waitUntilIdle();
        QCOMPARE(contents(path), QByteArray("199"));
    }

    // A write posted before a direct one never lands after it, however the
    // pool thread and the caller interleave.
    void aDirectWriteWinsOverEveryEarlierPost()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.json"));
        LatestFileWriter writer(path);
        for (int round = 0; round < 300; ++round) {
            writer.post("posted " + QByteArray::number(round));
            writer.writeNow("direct " + QByteArray::number(round));
            // Read without waiting, this shows that writeNow has finished on return; the check
            // after waitUntilIdle shows that no queued post overwrote it.
            QCOMPARE(contents(path), "direct " + QByteArray::number(round));
            writer.waitUntilIdle();
            QCOMPARE(contents(path), "direct " + QByteArray::number(round));
        }
    }

    void anUnwritableFolderLeavesNothingAndDoesNotThrow()
    {
        LatestFileWriter writer(QStringLiteral("/nonexistent-folder/record.json"));
        writer.post("x");
        writer.writeNow("y");
        writer.waitUntilIdle();
        QVERIFY(!QFile::exists(QStringLiteral("/nonexistent-folder/record.json")));
    }
};

KORVEL_TEST_CLASS(LatestFileWriterTest);
#include "tst_latest_file_writer.moc"
