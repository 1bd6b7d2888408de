// The file work after a yt-dlp download's completion: its per-format
// originals removed.

#include "features/download_runtime/data/orchestration/ytdlp_dash_originals.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::waitTask;

namespace {
void touch(const QString& path, const QDateTime& modified) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();
    file.setFileTime(modified, QFileDevice::FileModificationTime);
}
} // namespace

class DownloadFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only this download's per-format files go, and only those written since it started.
    void dashCleanupKeepsOthersAndOlderFiles() {
        QTemporaryDir dir;
        const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-60);
        const QStringList fresh{"Clip.f137.mp4", "Clip.f140.m4a", "Clip.fhls-1080.mp4"};
        const QStringList kept{"Clip.en.srt", "Clip.jpg", "Other.f137.mp4", "Clip.mp4"};
        for (const auto& name : fresh + kept) {
            touch(dir.filePath(name), started.addSecs(30));
        }
        touch(dir.filePath(QStringLiteral("Clip.f251.webm")), started.addSecs(-3600));
        QStringList lines;
        waitTask(cleanupDashOriginals(dir.filePath(QStringLiteral("Clip.mp4")), false, fromDateTime(started),
                                      [&lines](LogLevel, const QString& l) { lines << l; }));
        QStringList left = QDir(dir.path()).entryList(QDir::Files);
        left.sort();
        QStringList expected = kept + QStringList{"Clip.f251.webm"};
        expected.sort();
        QCOMPARE(left, expected);
        QCOMPARE(lines.size(), 3);
    }
};

KORVEL_TEST_CLASS(DownloadFilesTest);
#include "tst_download_files.moc"
