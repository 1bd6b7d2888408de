/*
 * Tests the journal that hands out a browser intent one numbered attempt at a time, on a real
 * database in a temporary directory and with a clock moved by hand. A claim either grants an
 * attempt or says why not, and the attempt's number must come back with markQueued or markFailed
 * for the outcome to count. The downloads table has the last word: once it holds a row for an
 * intent, a claim answers with that row's id.
 */
#include "core/database/app_database.h"
#include "features/browser/data/browser_intent_journal.h"
#include "support/database_job.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString intent = u"intent_0123456789abcdef01234567"_s;
const QString envelope = uR"({"intent":{"id":1},"recipe":{"url":"https://a.example/"}})"_s;

using Status = BrowserIntentClaimStatus;

// Members are built in this order and destroyed in reverse: the database path needs the directory,
// the journal needs the database and the clock, and the directory goes last.
struct Journal {
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(QDir(dir.path()).filePath(u"korvel.db"_s));
    BrowserIntentJournal journal{db, clock};

    BrowserIntentClaim claim(const QString& handoff = u"handoff_1"_s, const QString& text = envelope,
                             const QString& of = intent) {
        return waitTask(journal.claim(text, handoff, 2, of));
    }
    // Writes the row straight into the table, without telling the journal. The id is looked up by
    // intent, so call this once per intent.
    qint64 addDownload(const QString& of = intent) {
        runSql(*db,
               u"INSERT INTO downloads (url, filename, save_path, status, browser_intent_id) "
               "VALUES ('u', 'f', 's', 'queued', ?1)"_s,
               {of});
        return runScalar(*db, u"SELECT id FROM downloads WHERE browser_intent_id = ?1"_s, {of}).toInt();
    }
    // The name is pasted into the SQL as text while the intent is bound, so an expression works
    // too: count(*) gives 0 for a missing row, where a plain column would have no row to read.
    QString column(const QString& name, const QString& of = intent) {
        return runScalar(*db,
                         u"SELECT %1 FROM browser_intent_journal_entries WHERE intent_id = ?1"_s.arg(name),
                         {of})
            .toText();
    }
    qint64 rows() { return runScalar(*db, u"SELECT count(*) FROM browser_intent_journal_entries"_s).toInt(); }
    void pass(qint64 seconds) { clock->advance(std::chrono::seconds(seconds)); }
};

BrowserIntentClaim acquired(int attempt) {
    return {Status::acquired, std::nullopt, attempt};
}
BrowserIntentClaim only(Status status) {
    return {status, std::nullopt, std::nullopt};
}

} // namespace

class BrowserIntentJournalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fresh attempt holds the intent for 900 s; after that it is taken
    // over, three attempts in all, while the first handoff id stays.
    void attemptsAreTakenOverAfterTheirTime() {
        Journal j;
        QCOMPARE(j.claim(), acquired(1));
        j.pass(899);
        QCOMPARE(j.claim(u"handoff_2"_s), only(Status::inProgress));
        // 899 + 1 = 900 s: the limit itself already counts as expired.
        j.pass(1);
        QCOMPARE(j.claim(u"handoff_2"_s), acquired(2));
        QVERIFY(waitTask(j.journal.markFailed(intent, u"x"_s, 2)));
        // No time has passed since the failure: a failed attempt frees the intent at once, without
        // the 900 s wait.
        QCOMPARE(j.claim(), acquired(3));
        QCOMPARE(j.column(u"handoff_id"_s), u"handoff_1"_s);
        QVERIFY(waitTask(j.journal.markFailed(intent, u"y"_s, 3)));
        QCOMPARE(j.claim(), only(Status::exhausted));
    }

    void conflicts() {
        Journal j;
        QCOMPARE(j.claim(), acquired(1));
        // The envelope has a single 1, its id, so this is the same intent and handoff with a
        // different text. The next claim keeps text and handoff but names another intent. Neither
        // may add a row.
        QCOMPARE(j.claim(u"handoff_1"_s, QString(envelope).replace(u'1', u'2')), only(Status::conflict));
        QCOMPARE(j.claim(u"handoff_1"_s, envelope, u"intent_ffffffffffffffffffffffff"_s),
                 only(Status::conflict));
        QCOMPARE(j.rows(), 1);
    }

    // A crash after the row was made: the replay finds the row and settles
    // the journal on it.
    void aDownloadRowOutranksTheJournal() {
        Journal j;
        QCOMPARE(j.claim(), acquired(1));
        const qint64 row = j.addDownload();
        // Attempt 1 is still inside its 900 s, so without the download row this claim would be
        // inProgress.
        QCOMPARE(j.claim(u"handoff_2"_s), (BrowserIntentClaim{Status::alreadyQueued, row, std::nullopt}));
        QCOMPARE(j.column(u"state"_s), u"queued"_s);
        QCOMPARE(j.column(u"download_id"_s).toLongLong(), row);
        // The attempt number is right, yet a failure that comes in after the entry was settled
        // must not undo it.
        QVERIFY(!waitTask(j.journal.markFailed(intent, u"late"_s, 1)));
        QCOMPARE(j.column(u"state"_s), u"queued"_s);
        // No journal row at all: answered from the downloads table alone.
        const QString other = u"intent_aaaaaaaaaaaaaaaaaaaaaaaa"_s;
        const qint64 second = j.addDownload(other);
        QCOMPARE(j.claim(u"handoff_3"_s, envelope, other),
                 (BrowserIntentClaim{Status::alreadyQueued, second, std::nullopt}));
        QCOMPARE(j.rows(), 1);
        QCOMPARE(waitTask(j.journal.reconcileQueuedDownload(other)), std::optional(second));
        QCOMPARE(waitTask(j.journal.reconcileQueuedDownload(u"intent_bbbbbbbbbbbbbbbbbbbbbbbb"_s)),
                 std::nullopt);
    }

    // An outcome counts only for the attempt that holds the row and the
    // intent's own download row.
    void outcomesAreFencedByTheirAttempt() {
        Journal j;
        QCOMPARE(j.claim(), acquired(1));
        j.pass(900);
        QCOMPARE(j.claim(), acquired(2));
        const qint64 row = j.addDownload();
        QVERIFY(!waitTask(j.journal.markQueued(intent, row, 1)));
        QCOMPARE(j.column(u"state"_s), u"processing"_s);
        // The attempt is right, but row + 1 is not the intent's download. The refusal leaves the
        // entry open, so the correct call after it still succeeds.
        QVERIFY(!waitTask(j.journal.markQueued(intent, row + 1, 2)));
        QVERIFY(waitTask(j.journal.markQueued(intent, row, 2)));
        QCOMPARE(j.column(u"state"_s), u"queued"_s);
    }

    void aLongErrorIsCut() {
        Journal j;
        QCOMPARE(j.claim(), acquired(1));
        QVERIFY(waitTask(j.journal.markFailed(intent, QString(5000, u'e'), 1)));
        QCOMPARE(j.column(u"last_error"_s), QString(1024, u'e'));
        QCOMPARE(j.column(u"state"_s), u"failed"_s);
    }

    // Terminal rows go a week after their last change; a failed row with
    // attempts left stays.
    void theSweepKeepsRowsWithAttemptsLeft() {
        Journal j;
        const QString queued = u"intent_111111111111111111111111"_s;
        const QString failed = u"intent_222222222222222222222222"_s;
        QCOMPARE(j.claim(u"handoff_q"_s, envelope, queued), acquired(1));
        QVERIFY(waitTask(j.journal.markQueued(queued, j.addDownload(queued), 1)));
        QCOMPARE(j.claim(u"handoff_f"_s, envelope, failed), acquired(1));
        QVERIFY(waitTask(j.journal.markFailed(failed, u"x"_s, 1)));
        QCOMPARE(j.claim(u"handoff_f2"_s, envelope, failed), acquired(2));
        QVERIFY(waitTask(j.journal.markFailed(failed, u"x"_s, 2)));
        // Eight days are past the week. The claim of a third intent below is the one journal call
        // after the jump, so it is what runs the sweep.
        j.pass(8 * 86'400);
        QCOMPARE(j.claim(u"handoff_n"_s, envelope, u"intent_333333333333333333333333"_s), acquired(1));
        QCOMPARE(j.column(u"count(*)"_s, queued), u"0"_s);
        QCOMPARE(j.column(u"attempts"_s, failed), u"2"_s);
    }
};

KORVEL_TEST_CLASS(BrowserIntentJournalTest);

#include "tst_browser_intent_journal.moc"
