/*
 * Exercises the receipt that keeps an operation's attempts on disk: appending, reading back,
 * refusing bad or conflicting state, settling staged copies, and counting locator refreshes. The
 * builders at the top give equal values for equal arguments, so a case states what it expects by
 * building the receipt again. Stored state comes either from appendAttemptAtomic or from JSON
 * written straight to the main or staging path; the folder is then read back and compared. A
 * refusal shows as an empty optional, not an exception, and several cases also look at the files
 * left behind. The disk cases each use their own temporary folder, while the locator case works on
 * values in memory.
 */
#include "features/ytdlp/data/recovery/youtube_recovery_receipt.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "workspace_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::readBytes;
using korvel::test::waitTask;
using korvel::test::writeBytes;
using Attempt = YouTubeRecoveryAttemptReceipt;
using RecoveryReceipt = YouTubeRecoveryReceipt;

namespace {

// Has to stay a chain id that an append accepts: appendRefusals passes "short" in its place, and
// invalidReceipts an id with spaces, and both expect a refusal.
const QString kChain = QStringLiteral("chain_0001");

// Two calls with the same arguments compare equal, which the append and read cases rely on.
// partialBytes follows the index, so attempt(0) holds 1000 and attempt(2) holds 1002. The count
// stays above zero because an attempt with no partial bytes is refused.
Attempt attempt(qint64 index, const QString& mode = "anonymous", const QString& transport = "direct",
                std::optional<bool> eligible = {}) {
    Attempt a;
    a.processAttemptIndex = index;
    a.authMode = mode;
    a.policyRevision = 3;
    a.executionKey = "yt:anon:web";
    a.engineRevision = "yt-dlp:2025.01.01:no-pot";
    a.partialBytes = 1000 + index;
    a.identity.videoId = "vid123";
    a.identity.formats << YouTubeSelectedFormatIdentity{"137", "direct_http", "mp4", "avc1", "none"};
    a.transport = transport;
    a.checkpoints << YouTubeRecoveryCheckpointEntry{"v.part", "v.part.korvel-checkpoint", 5};
    a.locatorRefreshEligible = eligible;
    return a;
}

// The folder is part of the receipt, and a stored receipt that names another folder is refused, so
// dir must be the folder the JSON is going to be written in. The attempts are taken as given,
// without a check on order or count, which lets invalidReceipts build histories that must not be
// read.
RecoveryReceipt receipt(const QString& dir, QList<Attempt> attempts, qint64 operationId = 7) {
    return RecoveryReceipt{operationId, kChain, dir, attempts};
}

// Goes around appendAttemptAtomic, so a case can put a state on disk that an append would refuse
// to make.
void writeReceipt(const QString& path, const Json& json) {
    writeBytes(path, QByteArray::fromStdString(json.dump()));
}

QString mainPath(const QTemporaryDir& dir) {
    return dir.filePath(RecoveryReceipt::fileName);
}

// The index is text, not a number, because conflictingStagingRefuses needs suffixes such as "03"
// and "+1" that no formatted integer would give.
QString staging(const QTemporaryDir& dir, const QString& index) {
    return dir.filePath(RecoveryReceipt::stagingPrefix + index);
}

} // namespace

class YouTubeRecoveryReceiptTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appendsAndReadsBack() {
        QTemporaryDir dir;
        // A folder without a receipt reads as no value, not as a receipt with an empty attempt
        // list.
        QCOMPARE(waitTask(RecoveryReceipt::read(dir.path())), std::nullopt);
        const auto first = waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(0), dir.path(), 7, kChain));
        QCOMPARE(first, receipt(dir.path(), {attempt(0)}));
        const auto second = waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(1), dir.path(), 7, kChain));
        QCOMPARE(second, receipt(dir.path(), {attempt(0), attempt(1)}));
        QCOMPARE(waitTask(RecoveryReceipt::read(dir.path())), second);
        // Hidden files are listed too, so a staging copy left under a dot name would show up here
        // as a second entry.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList{RecoveryReceipt::fileName});

        // Repeating an append is harmless; a different attempt with that index is refused.
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(1), dir.path(), 7, kChain)), second);
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(1, "authenticated"), dir.path(), 7, kChain)),
                 std::nullopt);
        // attempt(0) equals what is stored under that index and is refused all the same, because
        // attempt 1 came after it. Only a repeat of the latest attempt counts as harmless.
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(0), dir.path(), 7, kChain)), std::nullopt);
        // Index 2 is the next one in order, so the refusal has to come from operation id 8 against
        // the stored 7. The call after it varies the chain in the same way.
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(2), dir.path(), 8, kChain)), std::nullopt);
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(2), dir.path(), 7, "other_chain")),
                 std::nullopt);
        // Compares the whole receipt once more, so a refused append that still changed the file
        // would be caught.
        QCOMPARE(waitTask(RecoveryReceipt::read(dir.path())), second);
    }

    void appendRefusals() {
        QTemporaryDir dir;
        // Takes a valid attempt and changes one field, leaving the zero count as the sole reason
        // for the refusal.
        Attempt empty = attempt(0);
        empty.partialBytes = 0;
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(empty, dir.path(), 7, kChain)), std::nullopt);
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(0), dir.path(), -1, kChain)), std::nullopt);
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(0), dir.path(), 7, "short")), std::nullopt);
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(0), dir.filePath("absent"), 7, kChain)),
                 std::nullopt);
        // Starts at index 0 in the folder used above, so it also depends on the earlier refusals
        // having stored nothing there.
        for (int i = 0; i < RecoveryReceipt::maxAttempts; ++i)
            QVERIFY(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(i), dir.path(), 7, kChain)));
        // With a maximum of eight attempts, indices 0 to 7 are taken and 8 is next in order, so
        // the limit is what refuses it. The literal has to follow maxAttempts if that changes.
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(8), dir.path(), 7, kChain)), std::nullopt);

        // State that cannot be validated is never overwritten.
        QTemporaryDir broken;
        writeBytes(mainPath(broken), "{\"schemaVersion\":1,");
        QCOMPARE(waitTask(RecoveryReceipt::appendAttemptAtomic(attempt(0), broken.path(), 7, kChain)), std::nullopt);
        QCOMPARE(readBytes(mainPath(broken)), "{\"schemaVersion\":1,");
    }

    void invalidReceipts_data() {
        // key names a JSON field and value is the JSON text to put there, so string values carry
        // their own quotes. ORDER, NINE and MANY are not JSON: they select a history that the test
        // body builds.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("schema 2") << "schemaVersion"
                                  << "2";
        QTest::newRow("negative id") << "operationId"
                                     << "-1";
        // 7.0 equals the valid id 7 as a number but parses as a floating-point value, so this row
        // is about the JSON type.
        QTest::newRow("real id") << "operationId"
                                 << "7.0";
        QTest::newRow("bad chain") << "recoveryChainId"
                                   << "\"a b c d e f g h\"";
        QTest::newRow("foreign folder") << "tempDirectory"
                                        << "\"/elsewhere\"";
        QTest::newRow("no attempts") << "attempts"
                                     << "[]";
        QTest::newRow("out of order") << "attempts"
                                      << "ORDER";
        QTest::newRow("nine attempts") << "attempts"
                                       << "NINE";
        QTest::newRow("zero partial bytes") << "partialBytes"
                                            << "0";
        QTest::newRow("dash transport") << "transport"
                                        << "\"dash\"";
        QTest::newRow("65 checkpoints") << "checkpoints"
                                        << "MANY";
        QTest::newRow("unknown auth") << "authMode"
                                      << "\"guest\"";
        QTest::newRow("eligibility text") << "locatorRefreshEligible"
                                          << "\"yes\"";
    }
    void invalidReceipts() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        Json json = receipt(dir.path(), {attempt(0), attempt(1)}).toJson();
        if (value == "ORDER") {
            // Indices 0, 1 and 2 are all present once, so the order is at fault here, not a gap or
            // a duplicate.
            json = receipt(dir.path(), {attempt(0), attempt(2), attempt(1)}).toJson();
        } else if (value == "NINE") {
            QList<Attempt> nine;
            for (int i = 0; i < 9; ++i)
                nine << attempt(i);
            json = receipt(dir.path(), nine).toJson();
        } else if (value == "MANY") {
            Json many = Json::array();
            // The 65 entries have different names, f0.part to f64.part, so the refusal cannot be
            // put down to duplicates.
            for (int i = 0; i < 65; ++i)
                many.push_back(YouTubeRecoveryCheckpointEntry{QString("f%1.part").arg(i),
                                                              QString("f%1.part.korvel-checkpoint").arg(i), 1}
                                   .toJson());
            json["attempts"][0]["checkpoints"] = many;
        } else if (json.contains(key.toStdString())) {
            json[key.toStdString()] = Json::parse(value.toStdString());
        } else {
            // A key that the top level lacks is taken as a field of an attempt, and the second
            // attempt is changed, so a check of the first alone would not pass. Assigning through
            // the brackets adds the field when it is absent; a misspelt key would therefore end up
            // here as an extra field.
            json["attempts"][1][key.toStdString()] = Json::parse(value.toStdString());
        }
        writeReceipt(mainPath(dir), json);
        QCOMPARE(waitTask(RecoveryReceipt::read(dir.path())), std::nullopt);
    }

    void transportDefaultsToDirect() {
        QTemporaryDir dir;
        Json json = receipt(dir.path(), {attempt(0)}).toJson();
        // Removes the key altogether, which is a different case from the unknown value "dash" that
        // invalidReceipts expects to be refused.
        json["attempts"][0].erase("transport");
        writeReceipt(mainPath(dir), json);
        const auto read = waitTask(RecoveryReceipt::read(dir.path()));
        QVERIFY(read);
        QCOMPARE(read->attempts[0].transport, "direct");
        // The default is written out again as well, so a receipt read without the field gains it
        // when it is next turned into JSON.
        QVERIFY(read->toJson()["attempts"][0]["transport"] == "direct");
    }

    void stagingReconciliation() {
        // Takes the folder as a parameter because each block below has its own, and the receipt
        // has to name the folder it is stored in.
        const auto two = [](const QTemporaryDir& dir) {
            return receipt(dir.path(), {attempt(0), attempt(1)});
        };
        {
            // The main file already covers the staged copy: the copy goes.
            QTemporaryDir dir;
            writeReceipt(mainPath(dir), two(dir).toJson());
            // The suffix "1" is the index of the last attempt in the staged receipt, which holds
            // attempts 0 and 1. A suffix that disagrees is refused in conflictingStagingRefuses.
            writeReceipt(staging(dir, "1"), two(dir).toJson());
            QCOMPARE(waitTask(RecoveryReceipt::read(dir.path())), two(dir));
            QVERIFY(!QFile::exists(staging(dir, "1")));
        }
        {
            // The staged copy is further along: it takes the main name.
            QTemporaryDir dir;
            writeReceipt(mainPath(dir), receipt(dir.path(), {attempt(0)}).toJson());
            writeReceipt(staging(dir, "1"), two(dir).toJson());
            QCOMPARE(waitTask(RecoveryReceipt::read(dir.path())), two(dir));
            QVERIFY(!QFile::exists(staging(dir, "1")));
            // The staging file is gone by now, so this second read can get both attempts from the
            // main file alone.
            QCOMPARE(waitTask(RecoveryReceipt::read(dir.path())), two(dir));
        }
        {
            // A staged copy alone.
            QTemporaryDir dir;
            writeReceipt(staging(dir, "1"), two(dir).toJson());
            QCOMPARE(waitTask(RecoveryReceipt::read(dir.path())), two(dir));
            QVERIFY(QFile::exists(mainPath(dir)));
        }
    }

    void conflictingStagingRefuses_data() {
        // name is the staging suffix, lastIndex the index of the last staged attempt, and
        // sameFirst tells whether the staged history begins like the main one. The suffix must be
        // the plain decimal form of that index: "03" and "+1" give the right number in the wrong
        // spelling, while "3" beside a last index of 4 is the wrong number.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lastIndex");
        QTest::addColumn<bool>("sameFirst");
        QTest::newRow("leading zero") << "03" << 3 << true;
        QTest::newRow("index not the last") << "3" << 4 << true;
        QTest::newRow("history differs") << "1" << 1 << false;
        QTest::newRow("signed") << "+1" << 1 << true;
    }
    void conflictingStagingRefuses() {
        QFETCH(QString, name);
        QFETCH(int, lastIndex);
        QFETCH(bool, sameFirst);
        QTemporaryDir dir;
        // The main file holds attempt 0 alone, so the staged copy claims to be further along and
        // would take the main name if it were accepted.
        writeReceipt(mainPath(dir), receipt(dir.path(), {attempt(0)}).toJson());
        const Attempt first = sameFirst ? attempt(0) : attempt(0, "authenticated");
        writeReceipt(staging(dir, name), receipt(dir.path(), {first, attempt(lastIndex)}).toJson());
        QCOMPARE(waitTask(RecoveryReceipt::read(dir.path())), std::nullopt);
        // The refused copy stays on disk; a read that cannot settle the two files must not delete
        // one of them.
        QVERIFY(QFile::exists(staging(dir, name)));
    }

    void locatorRefreshes() {
        const QString dir = "/w";
        const auto eligibleThird =
            receipt(dir, {attempt(0), attempt(1), attempt(2, "anonymous", "direct", true)});
        QVERIFY(eligibleThird.canRefreshLocatorForAuthMode("anonymous"));
        // Three anonymous attempts count as two refreshes, since the first attempt is not one. A
        // mode without attempts gives 0, not -1, as the authenticated check below shows.
        QCOMPARE(eligibleThird.locatorRefreshesUsedForAuthMode("anonymous"), 2);
        QVERIFY(!eligibleThird.canRefreshLocatorForAuthMode("authenticated"));
        QCOMPARE(eligibleThird.locatorRefreshesUsedForAuthMode("authenticated"), 0);

        auto four = eligibleThird;
        four.attempts << attempt(3, "anonymous", "direct", true);
        // The fourth attempt is marked eligible too, but three refreshes are now used, so the
        // limit wins over the flag.
        QVERIFY(!four.canRefreshLocatorForAuthMode("anonymous"));

        // With the flag unset, a refresh is allowed after one attempt but not after two. An
        // explicit false refuses it even after the first, and a third attempt marked true still
        // allowed it above.
        QVERIFY(!receipt(dir, {attempt(0), attempt(1)}).canRefreshLocatorForAuthMode("anonymous"));
        QVERIFY(receipt(dir, {attempt(0)}).canRefreshLocatorForAuthMode("anonymous"));
        QVERIFY(!receipt(dir, {attempt(0, "anonymous", "direct", false)})
                     .canRefreshLocatorForAuthMode("anonymous"));

        const auto withHls = receipt(dir, {attempt(0), attempt(1, "anonymous", "hls")});
        // Both attempts are anonymous, yet the count is 1: the one made over HLS is left out and
        // shows up in hasFailedHlsFallback instead.
        QCOMPARE(withHls.failedAttemptsForAuthMode("anonymous"), 1);
        QVERIFY(withHls.hasFailedHlsFallback());
        QVERIFY(!receipt(dir, {attempt(0)}).hasFailedHlsFallback());
    }
};

KORVEL_TEST_CLASS(YouTubeRecoveryReceiptTest);
#include "tst_youtube_recovery_receipt.moc"
