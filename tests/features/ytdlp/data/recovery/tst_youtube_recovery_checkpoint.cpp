/*
 * Covers the copies that YouTubeRecoveryCheckpoint keeps of partly downloaded files, so that a
 * failed attempt can be rolled back. The path runs from create, which copies the working files and
 * returns entries, through inspectWorkingProgress and advance, which compare those entries with
 * the files and copy what grew, to restore and pruneUnreferenced. The entries are the shared
 * state: each call trusts the list it is given, and a checkpoint file whose length differs from
 * its entry is not accepted. Free space is asked through a function passed in, so the tests decide
 * the answer.
 */
#include "features/ytdlp/data/recovery/youtube_recovery_checkpoint.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "workspace_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::readBytes;
using korvel::test::waitTask;
using korvel::test::writeBytes;
using CheckpointEntry = YouTubeRecoveryCheckpointEntry;
using State = YouTubeRecoveryProgressState;

// Lets the entry reading table hold Json values in a column.
Q_DECLARE_METATYPE(Json)

namespace {

// Gives the same answer for any path and size: true for enough space, false for too little, empty
// for unknown. The lambda is a coroutine and reads answer from its closure, so the closure must
// live until the coroutine ends. Nothing is awaited before co_return here.
FreeSpaceCheck spaceAnswer(std::optional<bool> answer) {
    return [answer](QString, qint64) -> QCoro::Task<std::optional<bool>> { co_return answer; };
}

const FreeSpaceCheck plenty = spaceAnswer(true);

} // namespace

class YouTubeRecoveryCheckpointTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Parts, numbered fragments and ytdl state files count as working files, while a finished mp4
    // does not. An empty part is passed over, since there is nothing in it to bring back.
    void createCopiesWorkingFiles() {
        QTemporaryDir dir;
        writeBytes(dir.filePath("v.f137.mp4.part"), "videobytes");
        writeBytes(dir.filePath("a.f140.m4a.part-Frag3"), "aud");
        writeBytes(dir.filePath("v.f137.mp4.ytdl"), "{}");
        writeBytes(dir.filePath("empty.part"), "");
        writeBytes(dir.filePath("final.mp4"), "not working");
        const auto result = waitTask(YouTubeRecoveryCheckpoint::create(dir.path(), dir.path(), plenty));
        QVERIFY(result.isSuccess());
        // The entries come sorted by path, not in the order the files were written, and each
        // carries the length of its copy: 3, 10 and 2 bytes.
        const QList<CheckpointEntry> expected{
            {"a.f140.m4a.part-Frag3", "a.f140.m4a.part-Frag3.korvel-checkpoint", 3},
            {"v.f137.mp4.part", "v.f137.mp4.part.korvel-checkpoint", 10},
            {"v.f137.mp4.ytdl", "v.f137.mp4.ytdl.korvel-checkpoint", 2},
        };
        QCOMPARE(*result.entries, expected);
        QCOMPARE(readBytes(dir.filePath("v.f137.mp4.part.korvel-checkpoint")), "videobytes");
        QVERIFY(!QFile::exists(dir.filePath("empty.part.korvel-checkpoint")));
        QVERIFY(waitTask(YouTubeRecoveryCheckpoint::hasCheckpoint(dir.path())));
    }

    void createFailures() {
        QTemporaryDir dir;
        // A lone empty part leaves nothing to copy, and that is a failure rather than a success
        // with an empty list.
        writeBytes(dir.filePath("only.part"), "");
        QVERIFY(!waitTask(YouTubeRecoveryCheckpoint::create(dir.path(), dir.path(), plenty)).isSuccess());
        QVERIFY(!waitTask(YouTubeRecoveryCheckpoint::create(dir.path(), dir.filePath("absent"), plenty))
                     .isSuccess());

        writeBytes(dir.filePath("v.part"), "1234");
        // An unknown answer is treated like too little space, and in both cases no checkpoint file
        // may be left behind.
        for (const auto& answer : {std::optional<bool>(false), std::optional<bool>()}) {
            QVERIFY(!waitTask(YouTubeRecoveryCheckpoint::create(dir.path(), dir.path(), spaceAnswer(answer)))
                         .isSuccess());
            QVERIFY(!QFile::exists(dir.filePath("v.part.korvel-checkpoint")));
        }
    }

    void createKeepsAnExistingCheckpoint() {
        QTemporaryDir dir;
        writeBytes(dir.filePath("v.part"), "grown content");
        writeBytes(dir.filePath("v.part.korvel-checkpoint"), "old");
        // No copy is needed, so free space is not even asked.
        const auto result =
            waitTask(YouTubeRecoveryCheckpoint::create(dir.path(), dir.path(), spaceAnswer(false)));
        QVERIFY(result.isSuccess());
        // The entry takes its 3 bytes from the checkpoint that exists and not from the 13 bytes of
        // the working file. Recording 13 would give an entry that its own checkpoint fails to
        // match.
        QCOMPARE(*result.entries, QList<CheckpointEntry>({{"v.part", "v.part.korvel-checkpoint", 3}}));
        QCOMPARE(readBytes(dir.filePath("v.part.korvel-checkpoint")), "old");
    }

    // A later generation gets files of its own beside the earlier ones, so the first list stays
    // usable until its files are pruned.
    void advanceTakesANewGeneration() {
        QTemporaryDir dir;
        writeBytes(dir.filePath("sub/v.part"), "12345");
        writeBytes(dir.filePath("a.part"), "aa");
        const auto first = waitTask(YouTubeRecoveryCheckpoint::create(dir.path(), dir.path(), plenty));
        QVERIFY(first.isSuccess());
        QCOMPARE(waitTask(YouTubeRecoveryCheckpoint::inspectWorkingProgress(*first.entries, dir.path())),
                 State::unchanged);

        // One file grows from 5 to 7 bytes and another appears for the first time. Both get a new
        // copy below, while a.part stays as it was.
        writeBytes(dir.filePath("sub/v.part"), "1234567");
        writeBytes(dir.filePath("new.part-Frag1"), "n");
        QCOMPARE(waitTask(YouTubeRecoveryCheckpoint::inspectWorkingProgress(*first.entries, dir.path())),
                 State::advanced);
        const auto second =
            waitTask(YouTubeRecoveryCheckpoint::advance(*first.entries, 2, dir.path(), dir.path(), plenty));
        QVERIFY(second.isSuccess());
        // Only the files that changed carry the suffix .2. The entry for a.part still points at
        // its first checkpoint, so a list may mix generations.
        const QList<CheckpointEntry> expected{
            {"a.part", "a.part.korvel-checkpoint", 2},
            {"new.part-Frag1", "new.part-Frag1.korvel-checkpoint.2", 1},
            {"sub/v.part", "sub/v.part.korvel-checkpoint.2", 7},
        };
        QCOMPARE(*second.entries, expected);

        // A recorded generation is never written again.
        writeBytes(dir.filePath("sub/v.part"), "123456789");
        // The working file has grown again, from 7 to 9 bytes, so there is something to copy.
        // Generation 2 is already named in the entries, though, and writing it again would destroy
        // the copy they rely on.
        QVERIFY(
            !waitTask(YouTubeRecoveryCheckpoint::advance(*second.entries, 2, dir.path(), dir.path(), plenty))
                 .isSuccess());
        QCOMPARE(readBytes(dir.filePath("sub/v.part.korvel-checkpoint.2")), "1234567");

        // Pruning removes every checkpoint the given list does not name. After this the first list
        // can no longer be restored, so a caller must have settled on the new entries before it
        // prunes.
        waitTask(YouTubeRecoveryCheckpoint::pruneUnreferenced(*second.entries, dir.path()));
        QVERIFY(!QFile::exists(dir.filePath("sub/v.part.korvel-checkpoint")));
        QVERIFY(QFile::exists(dir.filePath("sub/v.part.korvel-checkpoint.2")));
        QVERIFY(QFile::exists(dir.filePath("a.part.korvel-checkpoint")));
    }

    // The working file starts at 5 bytes with a checkpoint of the same length. The cases then
    // change one side or the other.
    void advanceRefusals() {
        QTemporaryDir dir;
        writeBytes(dir.filePath("v.part"), "12345");
        const auto first = waitTask(YouTubeRecoveryCheckpoint::create(dir.path(), dir.path(), plenty));
        QVERIFY(first.isSuccess());
        // Nothing grew.
        QVERIFY(
            !waitTask(YouTubeRecoveryCheckpoint::advance(*first.entries, 1, dir.path(), dir.path(), plenty))
                 .isSuccess());
        QVERIFY(
            !waitTask(YouTubeRecoveryCheckpoint::advance(*first.entries, -1, dir.path(), dir.path(), plenty))
                 .isSuccess());
        QVERIFY(
            !waitTask(YouTubeRecoveryCheckpoint::advance({}, 1, dir.path(), dir.path(), plenty)).isSuccess());
        // The working file shrank below its checkpoint.
        writeBytes(dir.filePath("v.part"), "12");
        QVERIFY(
            !waitTask(YouTubeRecoveryCheckpoint::advance(*first.entries, 1, dir.path(), dir.path(), plenty))
                 .isSuccess());
        // Shrinking from 5 to 2 bytes is not a lack of progress but an invalid state, because a
        // download that continues does not lose bytes.
        QCOMPARE(waitTask(YouTubeRecoveryCheckpoint::inspectWorkingProgress(*first.entries, dir.path())),
                 State::invalid);
        // A checkpoint whose length no longer matches its record.
        writeBytes(dir.filePath("v.part"), "123456");
        // The working file has grown to 6 bytes, so growth alone would allow an advance. What
        // stops it is the checkpoint, now 4 bytes against the recorded 5.
        writeBytes(dir.filePath("v.part.korvel-checkpoint"), "1234");
        QVERIFY(
            !waitTask(YouTubeRecoveryCheckpoint::advance(*first.entries, 1, dir.path(), dir.path(), plenty))
                 .isSuccess());
    }

    void restorePutsWorkingFilesBack() {
        QTemporaryDir dir;
        writeBytes(dir.filePath("v.part"), "12345");
        const auto first = waitTask(YouTubeRecoveryCheckpoint::create(dir.path(), dir.path(), plenty));
        // The damaged file is longer than the checkpoint, so a comparison of lengths alone would
        // look like progress. Restore has to replace the content whole.
        writeBytes(dir.filePath("v.part"), "garbage after a failed attempt");
        QVERIFY(waitTask(YouTubeRecoveryCheckpoint::restore(*first.entries, dir.path())));
        QCOMPARE(readBytes(dir.filePath("v.part")), "12345");
        // The checkpoint is copied back and not moved, so it can serve another failed attempt. The
        // file ending in .restore exists only while the copy is made.
        QCOMPARE(readBytes(dir.filePath("v.part.korvel-checkpoint")), "12345");
        QVERIFY(!QFile::exists(dir.filePath("v.part.korvel-checkpoint.restore")));

        // With its checkpoint gone the entry cannot be honoured, and restore reports false.
        QFile::remove(dir.filePath("v.part.korvel-checkpoint"));
        QVERIFY(!waitTask(YouTubeRecoveryCheckpoint::restore(*first.entries, dir.path())));
        // Entries can also be built without tryFromJson, so restore is handed a path here that
        // climbs out of the folder.
        const QList<CheckpointEntry> unsafe{{"../v.part", "../v.part.korvel-checkpoint", 5}};
        QVERIFY(!waitTask(YouTubeRecoveryCheckpoint::restore(unsafe, dir.path())));
    }

    void progressOfACompletedPart() {
        QTemporaryDir dir;
        writeBytes(dir.filePath("v.mp4.part"), "12345");
        const auto first = waitTask(YouTubeRecoveryCheckpoint::create(dir.path(), dir.path(), plenty));
        // A finished download loses its .part ending. The working file of the entry is missing
        // then, but the file under the final name shows that it moved on, so the state is advanced
        // and not invalid.
        QVERIFY(QFile::rename(dir.filePath("v.mp4.part"), dir.filePath("v.mp4")));
        QCOMPARE(waitTask(YouTubeRecoveryCheckpoint::inspectWorkingProgress(*first.entries, dir.path())),
                 State::advanced);
    }

    void workspaceQueries() {
        QTemporaryDir dir;
        QVERIFY(!waitTask(YouTubeRecoveryCheckpoint::hasCheckpoint(dir.filePath("absent"))));
        // A ytdl file is copied by create, yet it holds download state and no media, so it does
        // not count as a media partial.
        writeBytes(dir.filePath("v.ytdl"), "{}");
        QVERIFY(!waitTask(YouTubeRecoveryCheckpoint::hasWorkingMediaPartial(dir.path())));
        // An empty checkpoint has nothing to restore and is not counted.
        writeBytes(dir.filePath("x.part.korvel-checkpoint"), "");
        QVERIFY(!waitTask(YouTubeRecoveryCheckpoint::hasCheckpoint(dir.path())));
        // The search goes into subfolders, and a fragment counts as well as a plain part.
        writeBytes(dir.filePath("deep/v.part-Frag2"), "x");
        QVERIFY(waitTask(YouTubeRecoveryCheckpoint::hasWorkingMediaPartial(dir.path())));
    }

    // A name is internal when the checkpoint ending is followed by nothing, by a number, by .write
    // or .restore, or by a number and then one of those two. The false rows show that letters are
    // no generation and that the two last endings do not combine.
    void internalArtifactNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("internal");
        QTest::newRow("stable") << "v.part.korvel-checkpoint" << true;
        QTest::newRow("generation") << "v.part.korvel-checkpoint.12" << true;
        QTest::newRow("writing") << "v.part.korvel-checkpoint.write" << true;
        QTest::newRow("restoring") << "v.part.korvel-checkpoint.3.restore" << true;
        QTest::newRow("part") << "v.part" << false;
        QTest::newRow("letter generation") << "v.part.korvel-checkpoint.a" << false;
        QTest::newRow("two endings") << "v.part.korvel-checkpoint.write.restore" << false;
    }
    void internalArtifactNames() {
        QFETCH(QString, name);
        QFETCH(bool, internal);
        QCOMPARE(YouTubeRecoveryCheckpoint::isInternalArtifactName(name), internal);
    }

    void entryReading_data() {
        QTest::addColumn<Json>("json");
        QTest::addColumn<bool>("valid");
        // The byte count is passed as Json so that its number type survives: 9 stays an integer
        // and 9.0 a real number.
        const auto entry = [](const char* working, const char* checkpoint, Json bytes) {
            return Json{{"workingRelativePath", working},
                        {"checkpointRelativePath", checkpoint},
                        {"checkpointBytes", bytes}};
        };
        QTest::newRow("plain") << entry("a/v.part", "a/v.part.korvel-checkpoint.4", 9) << true;
        QTest::newRow("absolute") << entry("/v.part", "/v.part.korvel-checkpoint", 9) << false;
        // The path enters a, steps back out and then climbs once more, so it ends above the
        // workspace although it does not begin with dots.
        QTest::newRow("climbing") << entry("a/../../v.part", "a/../../v.part.korvel-checkpoint", 9) << false;
        QTest::newRow("letter generation") << entry("v.part", "v.part.korvel-checkpoint.x", 9) << false;
        // The checkpoint name has to be the working name plus the checkpoint ending. A checkpoint
        // of w.part would put the wrong content into v.part.
        QTest::newRow("other file") << entry("v.part", "w.part.korvel-checkpoint", 9) << false;
        QTest::newRow("zero bytes") << entry("v.part", "v.part.korvel-checkpoint", 0) << false;
        // The value is whole, but its JSON type is real, and only an integer is taken as a length.
        QTest::newRow("real bytes") << entry("v.part", "v.part.korvel-checkpoint", 9.0) << false;
        QTest::newRow("not an object") << Json::array() << false;
    }
    void entryReading() {
        QFETCH(Json, json);
        QFETCH(bool, valid);
        // A valid entry must also write back the same JSON it was read from, so nothing is changed
        // or dropped on the way.
        const auto entry = CheckpointEntry::tryFromJson(json);
        QCOMPARE(entry.has_value(), valid);
        if (entry)
            QVERIFY(entry->toJson() == json);
    }
};

KORVEL_TEST_CLASS(YouTubeRecoveryCheckpointTest);
#include "tst_youtube_recovery_checkpoint.moc"
