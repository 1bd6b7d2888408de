/*
 * Checks how a native crash is turned into a proof with a code, a time, frames and a signature.
 * The two parsers are tested on plain text first: the crash file, then the coredump journal. The
 * finder is then run on a temporary folder, with the journal passed in as a function, so a test
 * decides which of the two sources has something to say. The pid and times in the sample text and
 * in the queries have to match for a proof to be found.
 */
#include "core/services/diagnostics/crash_proof_finder.h"
#include "core/services/diagnostics/native_crash_handler.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// Signal 11 becomes the code 0xb. Of the four frames, two are expected in the proof: the libc
// frame and the korvel frame that has an offset but no symbol are dropped.
const QString kCrashFile = u"signal: 11\nname: SIGSEGV\npid: 77\ntime: 1700000100\naddress: 0x0\nbacktrace:\n"
                           "/opt/korvel/korvel(+0x111) [0x1]\n/lib/x86_64-linux-gnu/libc.so.6(+0x3bfd0) [0x2]\n"
                           "/opt/korvel/libkorvel_native.so(engine_run+0x1a2b) [0x3]\n/opt/korvel/korvel(main+0x20) [0x4]\n"_s;

// The sample crash happens 100 s into this 500 s window and carries the same pid, 77.
CrashProofQuery window(qint64 pid = 77)
{
    return {pid, Instant(std::chrono::seconds(1'700'000'000)), Instant(std::chrono::seconds(1'700'000'500))};
}

// Answers that the journal gave nothing, so a proof found with it has to come from the crash file.
QCoro::Task<std::optional<QString>> noJournal(QStringList)
{
    co_return std::nullopt;
}

} // namespace

class NativeCrashProofTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hexNormalisation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper case with prefix") << u"0xC0000005"_s << u"0xc0000005"_s;
        QTest::newRow("no prefix") << u"C0000005"_s << u"0xc0000005"_s;
        QTest::newRow("zero padded") << u"00000005"_s << u"0x5"_s;
        QTest::newRow("zero") << u"00000000"_s << u"0x0"_s;
        QTest::newRow("not hex") << u"0x12G4"_s << QString();
    }

    void hexNormalisation()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normaliseHex(text), expected);
    }

    void crashFileParses()
    {
        const auto proof = parseCrashFile(kCrashFile);
        QVERIFY(proof);
        QCOMPARE(proof->exceptionCode, u"0xb"_s);
        QCOMPARE(proof->at, Instant(std::chrono::seconds(1'700'000'100)));
        QCOMPARE(proof->summary, u"Exception 0xb in libkorvel_native.so"_s);
        QCOMPARE(proof->frames, (QStringList{u"libkorvel_native.so+0x1a2b"_s, u"korvel+0x20"_s}));
        QCOMPARE(proof->nativeSignature(), u"0xb:libkorvel_native.so/korvel"_s);
        // A signal that is not a number yields no proof, even though the time is valid.
        QVERIFY(!parseCrashFile(u"signal: x\ntime: 5\n"_s));
        QVERIFY(!parseCrashFile(u"garbage"_s));
        // An empty backtrace is still a proof; its signature just ends after the colon.
        const auto bare = parseCrashFile(u"signal: 6\ntime: 5\nbacktrace:\n"_s);
        QCOMPARE(bare->stackTrace(), u"No frames"_s);
        QCOMPARE(bare->nativeSignature(), u"0x6:"_s);
    }

    void coredumpJournalParses()
    {
        // The journal holds one JSON object per line. Inside the raw string, \n stays a JSON
        // escape within MESSAGE, while the ordinary literal that follows starts real new lines.
        // The json delimiter is needed because the message itself contains a bracket followed by a
        // quote. The entry of pid 13 and the broken line must not disturb the search for pid 12.
        const QString journal =
            uR"json({"COREDUMP_PID":"12","COREDUMP_SIGNAL":"11","COREDUMP_TIMESTAMP":"1700000100000000","MESSAGE":"Process 12 (korvel) dumped core.\n\nStack trace of thread 12:\n#0  0x00007f1 n/a (libkorvel_native.so + 0x1a2b)\n#1  0x00007f2 main (korvel + 0x20)"})json"_s
            + u"\n{\"COREDUMP_PID\":\"13\",\"COREDUMP_SIGNAL\":\"6\",\"COREDUMP_TIMESTAMP\":\"1\"}\nnot json\n"_s;
        const auto proof = parseCoredumpJournal(journal, 12);
        QVERIFY(proof);
        QCOMPARE(proof->source, u"coredump"_s);
        QCOMPARE(proof->exceptionCode, u"0xb"_s);
        QCOMPARE(proof->frames, (QStringList{u"libkorvel_native.so+0x1a2b"_s, u"korvel+0x20"_s}));
        QVERIFY(!parseCoredumpJournal(journal, 99));
    }

    void finderReadsOnlyOwnRegularFilesInTheWindow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(nativeCrashFileName(77));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kCrashFile.toUtf8());
        file.close();
        LinuxCrashProofFinder finder(dir.path(), noJournal);
        QVERIFY(waitTask(finder.find(window())));
        CrashProofQuery earlier = window();
        // This window closes 50 s in, before the crash at 100 s, so the same file no longer
        // counts.
        earlier.end = Instant(std::chrono::seconds(1'700'000'050));
        QVERIFY(!waitTask(finder.find(earlier)));
        QVERIFY(!waitTask(finder.find(window(78))));
        // A link planted in place of the file is not followed.
        QVERIFY(QFile::rename(path, dir.filePath(u"elsewhere.txt"_s)));
        // The link has the expected name and leads to the content accepted above, so the refusal
        // comes from its being a link.
        QVERIFY(QFile::link(dir.filePath(u"elsewhere.txt"_s), path));
        QVERIFY(!waitTask(finder.find(window())));
    }

    void hugeCrashFileIsReadOnlyInPart()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(nativeCrashFileName(77)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kCrashFile.toUtf8());
        // The filler follows the report, so the fields to be parsed stand at the start of the
        // file.
        file.write(QByteArray(LinuxCrashProofFinder::maxCrashFileBytes * 4, 'x'));
        file.close();
        LinuxCrashProofFinder finder(dir.path(), noJournal);
        const auto proof = waitTask(finder.find(window()));
        QVERIFY(proof);
        QCOMPARE(proof->exceptionCode, u"0xb"_s);
    }

    void journalIsAskedForTheRunAndMayBeMissing()
    {
        QTemporaryDir dir;
        QStringList asked;
        LinuxCrashProofFinder finder(dir.path(), [&asked](QStringList arguments) -> QCoro::Task<std::optional<QString>> {
            asked = arguments;
            co_return uR"({"COREDUMP_PID":"77","COREDUMP_SIGNAL":"11","COREDUMP_TIMESTAMP":"1700000100000000"})"_s;
        });
        const auto proof = waitTask(finder.find(window()));
        QVERIFY(proof);
        QCOMPARE(proof->source, u"coredump"_s);
        QVERIFY(asked.contains(u"COREDUMP_PID=77"_s));
        // The search starts one second before the window: 1700000000 becomes 1699999999.
        QVERIFY(asked.contains(u"--since=@1699999999"_s));
        LinuxCrashProofFinder silent(dir.path(), noJournal);
        QVERIFY(!waitTask(silent.find(window())));
    }
};

KORVEL_TEST_CLASS(NativeCrashProofTest);
#include "tst_native_crash_proof.moc"
