/*
 * Exercises the receipt that lets a promotion of finished files from workspace to output folder be
 * resumed after an interruption. A receipt is written before the files move, records each file's
 * name, destination and length, and is later handed to reconcile, which moves whatever is still
 * missing. The tests follow that order: what may be written, what can be read back, how a leftover
 * temporary file is settled, and when reconcile goes on or stops. Each test works in its own
 * Folders, so no state passes between them.
 */
#include "features/ytdlp/data/recovery/youtube_promotion_receipt.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "workspace_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::readBytes;
using korvel::test::waitTask;
using korvel::test::writeBytes;
using Entry = YouTubePromotionEntry;
using Receipt = YouTubePromotionReceipt;

// QFETCH and addColumn carry the list through the Qt meta-type system, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(QList<YouTubePromotionEntry>)

namespace {

// The order of the members matters: workspace and output are built from root, so root must be
// declared first. Both folders vanish with root at the end of the test.
struct Folders {
    QTemporaryDir root;
    QString workspace = root.filePath("work");
    QString output = root.filePath("out");
    Folders() {
        // filePath only composes a name, so the two folders have to be made here.
        QDir().mkpath(workspace);
        QDir().mkpath(output);
    }
    QString inWorkspace(const QString& name) const { return workspace + "/" + name; }
    QString inOutput(const QString& name) const { return output + "/" + name; }
};

// Three finished files in the workspace: the video (main), a subtitle and a thumbnail.
QList<Entry> threeFiles(const Folders& folders) {
    // The lengths in the entries below must equal what is written here: 11 bytes for the video and
    // 4 each for the other two. Change a text and its number together.
    writeBytes(folders.inWorkspace("v.mp4"), "video-bytes");
    writeBytes(folders.inWorkspace("v.en.vtt"), "subs");
    writeBytes(folders.inWorkspace("v.jpg"), "jpeg");
    return {{"v.mp4", "Clip.mp4", 11, true},
            {"v.en.vtt", "Clip.en.vtt", 4, false},
            {"v.jpg", "Clip.jpg", 4, false}};
}

// Returns whether the receipt was accepted. Its default operation id of 5 is the one the reconcile
// tests pass back.
bool write(const Folders& folders, const QList<Entry>& entries, qint64 id = 5, bool usedHls = false,
           bool hlsVideo = false) {
    return waitTask(Receipt::writeAtomic(folders.workspace, entries, id, folders.output, usedHls, hlsVideo));
}

} // namespace

class YouTubePromotionReceiptTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void invalidReceiptsAreNotWritten_data() {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("hlsVideoOnly");
        const Entry main{"a.mp4", "a.mp4", 3, true};
        const Entry side{"b.vtt", "b.vtt", 3, false};
        QList<Entry> tooMany{main};
        // One main plus 256 side files makes 257 entries. Each has its own source and destination
        // name, so the list breaks no rule but the one on the count.
        for (int i = 0; i < 256; ++i)
            tooMany << Entry{QString("s%1").arg(i), QString("d%1").arg(i), 1, false};
        QTest::newRow("no entries") << QList<Entry>{} << false;
        QTest::newRow("257 entries") << tooMany << false;
        QTest::newRow("two mains") << QList<Entry>{main, Entry{"c.mp4", "c.mp4", 3, true}} << false;
        QTest::newRow("no main") << QList<Entry>{side} << false;
        QTest::newRow("shared destination")
            << QList<Entry>{main, Entry{"b.vtt", "./a.mp4", 3, false}} << false;
        // The only entry is a proper main file, so what is wrong is just the destination that
        // leaves the output folder.
        QTest::newRow("climbing destination") << QList<Entry>{Entry{"a.mp4", "../a.mp4", 3, true}} << false;
        // The entries are valid here. It is the pair of flags that contradicts itself, as the test
        // passes usedHls as false.
        QTest::newRow("hls video without hls") << QList<Entry>{main, side} << true;
    }
    void invalidReceiptsAreNotWritten() {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, hlsVideoOnly);
        Folders folders;
        // The refusal must also leave no receipt behind, since a later run would take its mere
        // presence as a sign of an unfinished promotion.
        QVERIFY(!write(folders, entries, 5, false, hlsVideoOnly));
        QVERIFY(!waitTask(Receipt::hasReceipt(folders.workspace)));
    }

    void writesOnceAndOnlyTheSame() {
        Folders folders;
        const auto entries = threeFiles(folders);
        QVERIFY(write(folders, entries));
        const QByteArray stored = readBytes(folders.inWorkspace(Receipt::fileName));
        // The prefix pins the order of the keys, which is not alphabetical, so a JSON type that
        // sorts its keys would fail here.
        QVERIFY(stored.startsWith("{\"schemaVersion\":1,\"operationId\":5,\"tempDirectory\":"));
        QVERIFY(write(folders, entries));
        // The first entry alone would make a valid receipt. It is refused because another one is
        // already stored, and the stored bytes stay as they were.
        QVERIFY(!write(folders, entries.mid(0, 1)));
        QCOMPARE(readBytes(folders.inWorkspace(Receipt::fileName)), stored);
        QVERIFY(!QFile::exists(folders.inWorkspace(Receipt::temporaryName)));
    }

    void unreadableFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        // 65537 is one byte more than 64 KiB.
        QTest::newRow("over the cap") << QByteArray(65537, ' ');
        QTest::newRow("truncated") << QByteArray("{\"schemaVersion\":1,\"operat");
        // SCHEMA2 and FOREIGN are markers, not file contents. The real text depends on the
        // temporary folder of each run, so the test body builds it from a valid receipt.
        QTest::newRow("schema 2") << QByteArray("SCHEMA2");
        QTest::newRow("foreign workspace") << QByteArray("FOREIGN");
    }
    void unreadableFiles() {
        QFETCH(QByteArray, content);
        Folders folders;
        Receipt receipt{5, folders.workspace, folders.output, {{"a", "a", 1, true}}, false, false};
        if (content == "SCHEMA2") {
            Json json = receipt.toJson();
            json["schemaVersion"] = 2;
            content = QByteArray::fromStdString(json.dump());
        } else if (content == "FOREIGN") {
            // The receipt is well formed but names a workspace other than the folder it lies in.
            receipt.tempDirectory = folders.output;
            content = QByteArray::fromStdString(receipt.toJson().dump());
        }
        writeBytes(folders.inWorkspace(Receipt::fileName), content);
        QCOMPARE(waitTask(Receipt::read(folders.workspace)), std::nullopt);
        // hasReceipt answers for presence and read for validity, so a damaged receipt is still
        // reported as being there.
        QVERIFY(waitTask(Receipt::hasReceipt(folders.workspace)));
        // An unreadable receipt is never replaced.
        QVERIFY(!write(folders, receipt.entries));
    }

    void temporaryIsCompletedOrDropped() {
        Folders folders;
        const Receipt receipt{5, folders.workspace, folders.output, {{"a", "a", 1, true}}, false, false};
        const QByteArray encoded = QByteArray::fromStdString(receipt.toJson().dump());
        // With only the temporary file present, read takes it as a write that stopped before the
        // rename and moves it into place.
        writeBytes(folders.inWorkspace(Receipt::temporaryName), encoded);
        QCOMPARE(waitTask(Receipt::read(folders.workspace)), receipt);
        QCOMPARE(readBytes(folders.inWorkspace(Receipt::fileName)), encoded);
        QVERIFY(!QFile::exists(folders.inWorkspace(Receipt::temporaryName)));

        // Now the final file exists with the same content, so the temporary one is redundant and
        // is dropped.
        writeBytes(folders.inWorkspace(Receipt::temporaryName), encoded);
        QCOMPARE(waitTask(Receipt::read(folders.workspace)), receipt);
        QVERIFY(!QFile::exists(folders.inWorkspace(Receipt::temporaryName)));

        // With 2 bytes against the stored 1 the two files disagree, and read returns nothing
        // rather than choose one of them.
        Receipt other = receipt;
        other.entries[0].bytes = 2;
        writeBytes(folders.inWorkspace(Receipt::temporaryName),
                   QByteArray::fromStdString(other.toJson().dump()));
        QCOMPARE(waitTask(Receipt::read(folders.workspace)), std::nullopt);
    }

    void reconcileFinishesAnInterruptedPromotion() {
        Folders folders;
        const auto entries = threeFiles(folders);
        QVERIFY(write(folders, entries, 5, true, true));
        // The crash came after the first file had moved.
        QVERIFY(QFile::rename(folders.inWorkspace("v.mp4"), folders.inOutput("Clip.mp4")));
        // Operation 6 does not own the receipt of operation 5, so nothing is moved.
        QCOMPARE(waitTask(Receipt::reconcile(folders.workspace, 6, folders.output)), std::nullopt);
        QVERIFY(QFile::exists(folders.inWorkspace("v.jpg")));

        const auto result = waitTask(Receipt::reconcile(folders.workspace, 5, folders.output));
        // The true in the result can only come from the stored receipt, because reconcile is given
        // no HLS flag. The path and the 11 bytes are those of the main entry.
        QCOMPARE(result, (YouTubePromotionResult{folders.inOutput("Clip.mp4"), 11, true}));
        QCOMPARE(readBytes(folders.inOutput("Clip.en.vtt")), "subs");
        QCOMPARE(readBytes(folders.inOutput("Clip.jpg")), "jpeg");
        QVERIFY(!QFile::exists(folders.inWorkspace("v.jpg")));
        // Running it again finds everything delivered.
        QCOMPARE(waitTask(Receipt::reconcile(folders.workspace, 5, folders.output)), result);
    }

    void reconcileLeavesAForeignFileAlone() {
        Folders folders;
        const auto entries = threeFiles(folders);
        QVERIFY(write(folders, entries));
        // These 24 bytes stand where a file of 4 is expected, so reconcile neither overwrites them
        // nor gives up the source.
        writeBytes(folders.inOutput("Clip.en.vtt"), "someone else's subtitles");
        QCOMPARE(waitTask(Receipt::reconcile(folders.workspace, 5, folders.output)), std::nullopt);
        QCOMPARE(readBytes(folders.inOutput("Clip.en.vtt")), "someone else's subtitles");
        QCOMPARE(readBytes(folders.inWorkspace("v.en.vtt")), "subs");
        QCOMPARE(waitTask(Receipt::reconcile(folders.workspace, 5, folders.root.filePath("elsewhere"))),
                 std::nullopt);
    }

    void reconcileRefusesAShortSource() {
        Folders folders;
        const auto entries = threeFiles(folders);
        QVERIFY(write(folders, entries));
        // Two bytes are left of the recorded 4, so the source is no longer the file the receipt
        // describes.
        writeBytes(folders.inWorkspace("v.jpg"), "jp");
        QCOMPARE(waitTask(Receipt::reconcile(folders.workspace, 5, folders.output)), std::nullopt);
        QVERIFY(!QFile::exists(folders.inOutput("Clip.jpg")));
    }
};

KORVEL_TEST_CLASS(YouTubePromotionReceiptTest);
#include "tst_youtube_promotion_receipt.moc"
