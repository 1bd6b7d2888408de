/*
 * Tests the folder store through which handoffs reach the program, using real files, locks, links
 * and permissions. A request goes from id.json to id.claimed when it is claimed, is read through
 * that claim, and disappears on complete(); answers are written beside it as id.ack.json. The
 * claim object holds the lock, so its lifetime decides who may handle a request, and several tests
 * depend on exactly when it is destroyed. Refusals come in two forms: claim() gives nothing, while
 * read() and acknowledge() fail with an exception that codeOf() turns into a comparable text.
 */
#include "core/utils/bounded_json.h"
#include "features/browser/data/download_inbox_claim_store.h"
#include "features/browser/domain/browser_format_error.h"
#include "features/browser/inbox_folder_fixture.h"
#include "support/app_log_capture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString id = u"handoff_0001"_s;

// Each test gets its own folder and store. The fixed 4242 is the process id the store puts into
// the names of its temporaries, which lets a test plant a leftover under exactly that name.
struct Inbox : InboxFolder {
    DownloadInboxClaimStore store{folder, u"[korvel-dl]"_s, 4242};

    // The returned claim must be kept in a variable to hold the request; a call used only as a
    // condition drops its claim, and with it the lock, at the end of the statement.
    std::optional<DownloadInboxClaim> claim(const QString& handoff = id) {
        return waitTask(store.claim(handoff));
    }
};

// Three results are kept apart: empty for no failure, the code for a BrowserFormatError, and
// "other" for anything else, such as an error from the JSON parser.
QString codeOf(std::exception_ptr failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const BrowserFormatError& error) {
        return error.code();
    } catch (...) {
        return u"other"_s;
    }
    return {};
}

// Sets both file times back by the given number of seconds. The no-follow flag changes a link
// itself and not its target, so a link can be made to look old. The check inside leaves only this
// helper on failure; the test is marked failed but its caller runs on.
void age(const QString& path, int seconds) {
    const QByteArray name = QFile::encodeName(path);
    const timespec when[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, name.constData(), when, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

class DownloadInboxClaimStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handoffIds_data() {
        QTest::addColumn<QString>("handoff");
        QTest::addColumn<bool>("valid");
        QTest::newRow("8 characters") << u"abcd1234"_s << true;
        // One letter and 127 underscores make 128 characters, the longest id allowed; the row with
        // 128 after the letter makes 129 and fails. Underscores and hyphens are fine anywhere but
        // in first place.
        QTest::newRow("128 characters") << (u"A"_s + QString(127, u'_')) << true;
        QTest::newRow("hyphen inside") << u"a-b_c-d_e"_s << true;
        QTest::newRow("7 characters") << u"abc1234"_s << false;
        QTest::newRow("129 characters") << (u"A"_s + QString(128, u'x')) << false;
        QTest::newRow("leading underscore") << u"_abcdefgh"_s << false;
        QTest::newRow("leading hyphen") << u"-abcdefgh"_s << false;
        QTest::newRow("dot") << u"abcd.efgh"_s << false;
        QTest::newRow("backslash") << u"abcd\\efgh"_s << false;
        QTest::newRow("slash") << u"../../abcdefgh"_s << false;
        QTest::newRow("non-ASCII letter") << u"abcdefgé"_s << false;
    }
    // A refused id touches no file, even one it would name.
    void handoffIds() {
        QFETCH(QString, handoff);
        QFETCH(bool, valid);
        QCOMPARE(DownloadInboxClaimStore::isValidHandoffId(handoff), valid);
        // Valid ids have nothing to refuse, and one with a slash could not be written as a plain
        // name inside the folder. The other bad ids get a real file, to prove that the claim
        // leaves it where it is.
        if (valid || handoff.contains(u'/'))
            return;
        Inbox inbox;
        QVERIFY(inbox.write(handoff + u".json"_s, "{}"));
        QVERIFY(!inbox.claim(handoff));
        QVERIFY(inbox.has(handoff + u".json"_s));
        QVERIFY(!inbox.has(handoff + u".claimed"_s));
    }

    // The claim renames the request, holds it against a second claimant
    // (another process's open of the same file) and lets it go on complete.
    void aClaimHoldsTheRequestUntilComplete() {
        Inbox inbox;
        QVERIFY(inbox.write(id + u".json"_s, R"({"kind":"file"})"));
        std::optional<DownloadInboxClaim> claim = inbox.claim();
        QVERIFY(claim);
        QCOMPARE(claim->path(), inbox.path(id + u".claimed"_s));
        QCOMPARE(inbox.entries(), QStringList{id + u".claimed"_s});
        // This second attempt opens the claimed file anew and meets the lock that the first claim
        // still holds.
        QVERIFY(!inbox.claim());
        QVERIFY(waitTask(inbox.store.read(*claim)) == Json::parse(R"({"kind":"file"})"));
        waitTask(inbox.store.complete(*claim));
        QVERIFY(inbox.entries().isEmpty());
        // After complete() neither name exists, so there is nothing left to claim or take over.
        QVERIFY(!inbox.claim());
    }

    // A claim an interrupted run left is taken over once its lock is gone.
    void aLeftClaimIsTakenOver() {
        Inbox inbox;
        QVERIFY(inbox.write(id + u".claimed"_s, "{}"));
        {
            // The inner block ends the first claim without completing it. That releases the lock
            // but leaves the .claimed file, the same state an interrupted run leaves behind.
            const std::optional<DownloadInboxClaim> first = inbox.claim();
            QVERIFY(first);
            QVERIFY(!inbox.claim());
        }
        QVERIFY(inbox.claim());
    }

    // Another process handling the request holds its lock; once that
    // process is killed, the next link takes the claim over.
    void aClaimHeldByAnotherProcessIsTakenOverAfterItDies() {
        Inbox inbox;
        QVERIFY(inbox.write(id + u".claimed"_s, "{}"));
        QProcess holder;
        // Without --no-fork, flock would run sleep as a child that inherits the locked descriptor,
        // and killing flock alone would leave the lock in place. With it, the process that is
        // killed is the one holding the lock. The sleep only has to outlast the test.
        holder.start(u"flock"_s, {u"--exclusive"_s, u"--no-fork"_s, inbox.path(id + u".claimed"_s),
                                  u"sleep"_s, u"300"_s});
        QVERIFY(holder.waitForStarted());
        // A started process has not necessarily taken its lock yet, so the check is repeated until
        // a claim is refused. A claim that succeeds in the meantime is dropped at once, and flock,
        // which waits for the lock, can then get it.
        QTRY_VERIFY(!inbox.claim());
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished());
        QVERIFY(inbox.claim());
    }

    void aBusyRequestStaysUntouched() {
        Inbox inbox;
        QVERIFY(inbox.write(id + u".json"_s, R"({"a":1})"));
        // With both names present, renaming the new request would overwrite the one already
        // claimed. So there is no claim at all, and both files keep their bytes.
        QVERIFY(inbox.write(id + u".claimed"_s, R"({"b":2})"));
        QVERIFY(!inbox.claim());
        QCOMPARE(inbox.bytesOf(id + u".json"_s), R"({"a":1})");
        QCOMPARE(inbox.bytesOf(id + u".claimed"_s), R"({"b":2})");
    }

    // A request that is no regular file is removed, never followed.
    void aRequestThatIsNoFileGivesNoClaim_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("folder") << false;
        QTest::newRow("link") << true;
    }
    void aRequestThatIsNoFileGivesNoClaim() {
        QFETCH(bool, link);
        Inbox inbox;
        const QString target = inbox.support.path() + u"/elsewhere.json"_s;
        // Opening for writing creates the empty target; the temporary QFile closes it at the end
        // of the statement.
        QFile(target).open(QIODevice::WriteOnly);
        if (link)
            QVERIFY(QFile::link(target, inbox.path(id + u".json"_s)));
        else
            QVERIFY(QDir().mkdir(inbox.path(id + u".json"_s)));
        QVERIFY(!inbox.claim());
        QVERIFY(inbox.entries().isEmpty());
        // Only the entry in the inbox may go. For the link row this shows that the link was
        // removed and not the file it points to.
        QVERIFY(QFile::exists(target));
    }

    // Anyone who can write the folder could hand over downloads as the user.
    void aFolderOthersCanWriteIsRefused_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("group-writable") << false;
        QTest::newRow("a link to a folder") << true;
    }
    void aFolderOthersCanWriteIsRefused() {
        QFETCH(bool, link);
        AppLogCapture log;
        Inbox inbox;
        if (link) {
            // The real folder moves aside with its permissions unchanged and a link takes its
            // place, so being a link is the only possible reason for the refusal.
            const QString real = inbox.support.path() + u"/real"_s;
            QVERIFY(QDir(inbox.folder).rename(inbox.folder, real));
            QVERIFY(QFile::link(real, inbox.folder));
        } else {
            // Mode 0770 adds write access for the group while the folder stays a real one, which
            // isolates the permission check.
            QCOMPARE(::chmod(QFile::encodeName(inbox.folder).constData(), 0770), 0);
        }
        QVERIFY(inbox.write(id + u".json"_s, "{}"));
        QVERIFY(!inbox.claim());
        QVERIFY(inbox.has(id + u".json"_s));
        // A refused folder makes the claim come back empty, but an acknowledgement has to fail
        // openly, since its caller would otherwise believe the answer was delivered.
        QVERIFY(failureOf(inbox.store.acknowledge(id, u"accepted"_s, u"queue_created"_s)));
        QVERIFY(!inbox.has(id + u".ack.json"_s));
        QVERIFY(log.text().contains(u"[korvel-dl] inbox folder refused"_s));
    }

    void readRefusals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << QByteArray() << u"inbox_payload_size_invalid"_s;
        // Two bytes of "{}" and the limit less one in spaces come to one byte over the limit. The
        // JSON itself is valid, so only its size can be the reason.
        QTest::newRow("one byte too many")
            << (QByteArray("{}") + QByteArray(DownloadInboxClaimStore::kMaxRequestBytes - 1, ' '))
            << u"inbox_payload_size_invalid"_s;
        QTest::newRow("array") << QByteArray("[1]") << u"inbox_payload_shape_invalid"_s;
        QTest::newRow("string") << QByteArray("\"x\"") << u"inbox_payload_shape_invalid"_s;
        QTest::newRow("number") << QByteArray("7") << u"inbox_payload_shape_invalid"_s;
        // Bad encoding and excessive depth are reported by the parser and not by the store's own
        // checks, so they show up as "other" without an inbox code.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"a\":\"\xc3\x28\"}") << u"other"_s;
        QTest::newRow("overlong UTF-8") << QByteArray("{\"a\":\"\xc0\xaf\"}") << u"other"_s;
        // This is exactly the largest size allowed, so it passes the size check and has to be
        // stopped by the depth limit before the nesting can exhaust the stack.
        QTest::newRow("bracket bomb")
            << QByteArray(DownloadInboxClaimStore::kMaxRequestBytes, '[') << u"other"_s;
        // An array would normally be refused for its shape. Getting "other" instead shows that the
        // depth limit acts earlier, while parsing.
        QTest::newRow("65 levels") << (QByteArray(65, '[') + QByteArray(65, ']')) << u"other"_s;
    }
    void readRefusals() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, code);
        Inbox inbox;
        QVERIFY(inbox.write(id + u".json"_s, bytes));
        const std::optional<DownloadInboxClaim> claim = inbox.claim();
        // Claiming succeeds even for these bytes, because the content is judged only when it is
        // read.
        QVERIFY(claim);
        QCOMPARE(codeOf(failureOf(inbox.store.read(*claim))), code);
    }

    void aRequestOfTheLargestSizeIsRead() {
        Inbox inbox;
        // The object and 63 arrays make 64 levels, the deepest nesting accepted; 65 is refused
        // above. Spaces after the object fill the file to exactly the size limit, so both limits
        // are met at once.
        const QByteArray object = R"({"nested":)" + QByteArray(63, '[') + QByteArray(63, ']') + "}";
        QVERIFY(
            inbox.write(id + u".json"_s,
                        object + QByteArray(DownloadInboxClaimStore::kMaxRequestBytes - object.size(), ' ')));
        const std::optional<DownloadInboxClaim> claim = inbox.claim();
        QVERIFY(claim);
        QVERIFY(waitTask(inbox.store.read(*claim)).contains("nested"));
    }

    void badAcknowledgements_data() {
        QTest::addColumn<QString>("handoff");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("status") << id << u"done"_s << u"queue_created"_s;
        // Codes allow lower-case letters and underscores, and between 1 and 80 characters. The
        // following rows break one of these at a time, with 81 letters just over the limit.
        QTest::newRow("upper-case code") << id << u"accepted"_s << u"Queue_created"_s;
        QTest::newRow("hyphen in code") << id << u"accepted"_s << u"queue-created"_s;
        QTest::newRow("81 characters") << id << u"rejected"_s << QString(81, u'a');
        QTest::newRow("empty code") << id << u"rejected"_s << QString();
        QTest::newRow("id") << u"bad.id.value"_s << u"accepted"_s << u"queue_created"_s;
    }
    void badAcknowledgements() {
        QFETCH(QString, handoff);
        QFETCH(QString, status);
        QFETCH(QString, code);
        Inbox inbox;
        QCOMPARE(codeOf(failureOf(inbox.store.acknowledge(handoff, status, code))),
                 u"inbox_acknowledgement_invalid"_s);
        // The arguments are checked before anything is written, so not even a temporary may
        // remain.
        QVERIFY(inbox.entries().isEmpty());
    }

    // The second acknowledgement replaces the first whole; a temporary an
    // earlier run of this process id left goes too. A missing inbox is made
    // private.
    void theLastAcknowledgementStands() {
        Inbox inbox;
        QVERIFY(QDir(inbox.folder).removeRecursively());
        waitTask(inbox.store.acknowledge(id, u"processing"_s, u"extraction_started"_s));
        // Qt's permission flags are hexadecimal digits, so the mask is 0x0077 and not octal 077:
        // it covers group and others, and none of those bits may be set on the folder the store
        // creates.
        QCOMPARE(QFileInfo(inbox.folder).permissions() & 0x0077, 0);
        // The name is the one this store uses for its own temporary, with 4242 in it, and the
        // content is cut short. The next acknowledgement must replace it without tripping over it.
        QVERIFY(inbox.write(u".%1.ack.4242.tmp"_s.arg(id), "half"));
        // Eighty letters is the longest code allowed, and it has to come through in full.
        waitTask(inbox.store.acknowledge(id, u"rejected"_s, QString(80, u'z')));
        QCOMPARE(inbox.entries(), QStringList{id + u".ack.json"_s});
        QCOMPARE(inbox.bytesOf(id + u".ack.json"_s),
                 R"({"v":1,"id":"handoff_0001","status":"rejected","code":")" + QByteArray(80, 'z') +
                     R"("})");
    }

    // A write that cannot land leaves the earlier state and no temporary.
    void aFailedAcknowledgementLeavesNoTemporary() {
        Inbox inbox;
        // A folder with something in it sits under the acknowledgement's name, so no file can take
        // its place and the last step of the write fails after the temporary has been made.
        QVERIFY(QDir().mkdir(inbox.path(id + u".ack.json"_s)));
        QVERIFY(QFile(inbox.path(id + u".ack.json"_s) + u"/keep"_s).open(QIODevice::WriteOnly));
        QVERIFY(failureOf(inbox.store.acknowledge(id, u"accepted"_s, u"queue_created"_s)));
        QCOMPARE(inbox.entries(), QStringList{id + u".ack.json"_s});
        QVERIFY(QFileInfo(inbox.path(id + u".ack.json"_s)).isDir());
    }

    // Old leftovers of our names go; fresh requests, our own temporaries,
    // folders and links stay.
    void theStaleCleanupRemovesOldFilesOnly() {
        Inbox inbox;
        const QString outside = inbox.support.path() + u"/outside.json"_s;
        QFile(outside).open(QIODevice::WriteOnly);
        // These four names follow the store's patterns and will be made 20 minutes old, so all of
        // them must go.
        const QStringList old = {id + u".ack.json"_s, id + u".claimed"_s, u"ck_"_s + id + u".txt"_s,
                                 id + u".json.tmp"_s};
        // Each stays for its own reason: the first is too fresh, the second is a temporary of an
        // acknowledgement, the third is not a name of ours, and the fourth has our prefix but the
        // wrong ending.
        const QStringList kept = {id + u".json"_s, u".%1.ack.77.tmp"_s.arg(id), u"notes.txt"_s,
                                  u"ck_x.log"_s};
        for (const QString& name : old + kept)
            QVERIFY(inbox.write(name, "{}"));
        QVERIFY(QDir().mkdir(inbox.path(u"folder.json"_s)));
        QVERIFY(QFile::link(outside, inbox.path(u"link.json"_s)));
        // The first kept name is skipped here because it gets a younger age below. Everything else
        // is made equally old, so what survives does so by its name or kind and not by its age.
        for (const QString& name : old + kept.mid(1) + QStringList{u"folder.json"_s, u"link.json"_s})
            age(inbox.path(name), 20 * 60);
        // Ten minutes is still fresh and twenty is stale, so the cleanup's age limit lies
        // somewhere between them.
        age(inbox.path(id + u".json"_s), 10 * 60);
        waitTask(inbox.store.cleanupStale(SystemClock().now()));
        // Folder listings have no order to rely on, so both lists are sorted before they are
        // compared.
        QStringList expected = kept + QStringList{u"folder.json"_s, u"link.json"_s};
        expected.sort();
        QStringList left = inbox.entries();
        left.sort();
        QCOMPARE(left, expected);
        QVERIFY(QFile::exists(outside));
    }

    // A missing inbox is a normal state, not a refused one: the cleanup must neither create the
    // folder, as an acknowledgement does, nor log a refusal.
    void theStaleCleanupOfAMissingInboxDoesNothing() {
        AppLogCapture log;
        Inbox inbox;
        QVERIFY(QDir(inbox.folder).removeRecursively());
        waitTask(inbox.store.cleanupStale(SystemClock().now()));
        QVERIFY(!QFileInfo::exists(inbox.folder));
        QVERIFY(!log.text().contains(u"refused"_s));
    }
};

// Registers the class with the shared test runner, so these tests run together with the others.
KORVEL_TEST_CLASS(DownloadInboxClaimStoreTest);

#include "tst_download_inbox_claim_store.moc"
