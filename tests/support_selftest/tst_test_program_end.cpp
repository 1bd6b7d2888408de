#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

// A test program that crashes or lets an exception escape ends at once, with
// at most one report of the signal, whichever of its classes was running.
class TestProgramEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aHardFailureInALaterClassEndsTheProgram_data()
    {
        QTest::addColumn<QByteArray>("failure");
        QTest::newRow("an escaped exception") << QByteArray("throw");
        QTest::newRow("an abort") << QByteArray("abort");
    }

    void aHardFailureInALaterClassEndsTheProgram()
    {
        QFETCH(QByteArray, failure);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KORVEL_ENDING_PROGRAM_FAILURE"), QString::fromLatin1(failure));
        environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("korvel_two_classes_second_fails")),
                      {});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        // A program caught in its crash handler reports the signal again and
        // again: the second report is enough to stop watching it.
        QByteArray output;
        QTest::qWaitFor(
            [&] {
                output += program.readAll();
                return program.state() == QProcess::NotRunning || output.count("Received signal") > 1;
            },
            60000);
        const bool ended = program.state() == QProcess::NotRunning;
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        output += program.readAll();
        QVERIFY2(ended, output.right(2000).constData());
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QVERIFY2(output.contains("PASS   : FirstClassPasses::passes()"), output.constData());
        QVERIFY2(output.count("Received signal") <= 1, output.right(2000).constData());
    }
};

KORVEL_TEST_CLASS(TestProgramEndTest);

#include "tst_test_program_end.moc"
