/*
 * Checks how raw process output becomes text, namely decoding, the capture budget and line
 * splitting, on byte literals without starting a process. A second class runs ProcessHelper's
 * desktop operations against a script named xdg-open in a temporary folder at the front of PATH.
 * That script logs its argument count and first argument, and the tests read the log once the
 * operation has been waited for.
 */
#include "core/utils/process/process_helper.h"
#include "core/utils/process/process_output.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

class ProcessOutputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("expected");
        // é is the two bytes c3 a9 in UTF-8 but the single byte e9 in Latin-1, so a mix-up of the
        // two shows.
        QTest::newRow("utf8") << QByteArray("caf\xc3\xa9") << int(ProcessEncoding::utf8)
                              << QStringLiteral("café");
        QTest::newRow("utf8 malformed")
            << QByteArray("a\xff") << int(ProcessEncoding::utf8) << QStringLiteral("a\uFFFD");
        QTest::newRow("latin1") << QByteArray("caf\xe9") << int(ProcessEncoding::latin1)
                                << QStringLiteral("café");
        QTest::newRow("ascii") << QByteArray("plain") << int(ProcessEncoding::ascii)
                               << QStringLiteral("plain");
        QTest::newRow("ascii falls back to utf8")
            << QByteArray("caf\xc3\xa9") << int(ProcessEncoding::ascii) << QStringLiteral("café");
    }

    void decoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, expected);
        QCOMPARE(decodeProcessOutput(bytes, ProcessEncoding(encoding)), expected);
    }

    void budgetKeepsExactFitAndDropsWholeChunks() {
        CapturedOutputBudget budget(10);
        QVERIFY(budget.take(6));
        // 6 and 5 make 11, over the limit of 10, so the second chunk is refused as a whole.
        QVERIFY(!budget.take(5));
        QVERIFY(budget.exhausted());
        QVERIFY(!budget.take(1)); // stays exhausted although 1 byte would fit
        CapturedOutputBudget exact(4);
        QVERIFY(exact.take(4));
        // Using the last byte is not exhaustion; it takes a refused chunk.
        QVERIFY(!exact.exhausted());
    }

    void linesSplitAcrossChunks() {
        QStringList lines;
        LineSplitter splitter([&](const QString& line) { lines.append(line); });
        // The cuts fall at awkward places. \r\n is split over the first two chunks and must end
        // one line, not two; the lone \r ends "b", and \n\n leaves an empty line. c3 and a9 arrive
        // separately, so a half character has to be carried over, while the stray ff becomes
        // U+FFFD.
        const QList<QByteArray> chunks{"a\r", "\nb\rc\n\nd\xc3", "\xa9", "\xff\n", "last"};
        for (const QByteArray& chunk : chunks)
            splitter.feed(chunk);
        // "last" has no line end, so finish() has to hand it over.
        splitter.finish();
        QCOMPARE(lines, (QStringList{"a", "b", "c", "", QStringLiteral("dé\uFFFD"), "last"}));
    }
};

// The desktop operations, against a stand-in opener that records what it got.
class DesktopOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_bin.isValid());
        const QString opener = m_bin.filePath(QStringLiteral("xdg-open"));
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$KORVEL_TEST_OPENER_LOG\"\n");
        // Closing writes out the buffered text; before that the script could still be empty on
        // disk.
        script.close();
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_oldPath = qgetenv("PATH");
        // The folder goes in front, so this xdg-open is found ahead of an installed one.
        qputenv("PATH", m_bin.path().toUtf8() + ':' + m_oldPath);
        qputenv("KORVEL_TEST_OPENER_LOG", m_bin.filePath(QStringLiteral("log")).toUtf8());
    }

    void cleanupTestCase() {
        qputenv("PATH", m_oldPath);
        qunsetenv("KORVEL_TEST_OPENER_LOG");
    }

    void openFileWithHostileName() {
        // If a shell read this name, $(touch pwned) would create a file. The checks below look for
        // it in the folder and in the current directory.
        const QString path = m_bin.filePath(QStringLiteral("a \"b\"; $(touch pwned) `x` $HOME.txt"));
        test::waitTask(ProcessHelper::openFileWithSystem(path));
        QCOMPARE(openerLog(), (QStringList{"1", path}));
        QVERIFY(!QFile::exists(m_bin.filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    }

    void revealOpensTheHoldingFolder() {
        // No such file exists; only its folder matters.
        test::waitTask(ProcessHelper::revealInFileManager(m_bin.filePath(QStringLiteral("with blank.mp4"))));
        QCOMPARE(openerLog(), (QStringList{"1", m_bin.path()}));
        test::waitTask(ProcessHelper::openDirectoryInFileManager(m_bin.path()));
        QCOMPARE(openerLog(), (QStringList{"1", m_bin.path()}));
    }

private:
    QStringList openerLog() const {
        QFile log(m_bin.filePath(QStringLiteral("log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n');
        // The log ends with a newline, so split leaves an empty last entry: "1\n/tmp/a\n" gives
        // "1", "/tmp/a" and "".
        lines.removeLast();
        return lines;
    }

    QTemporaryDir m_bin;
    QByteArray m_oldPath;
};

KORVEL_TEST_CLASS(ProcessOutputTest);
KORVEL_TEST_CLASS(DesktopOperationsTest);
#include "tst_process_output.moc"
