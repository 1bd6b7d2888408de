/*
 * Starts a helper program once for each data row, with KORVEL_LEAK choosing what it loses, and
 * judges the run by exit code and output. The helper is looked up beside this test program and the
 * suppressions file under KORVEL_SOURCE_DIR, so both must be in place. Builds without
 * AddressSanitizer skip the test.
 */
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

// The sanitized run's leak rules (.ci/lsan.supp) pass over what Qt loses
// inside itself and nothing of ours: an object of ours lost in code Qt Quick
// calls, created from QML, or held by a lost QSharedPointer is still
// reported, and the program fails.
class LeakRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ourLostObjectsAreReported_data()
    {
        QTest::addColumn<QByteArray>("leak");
        QTest::addColumn<QByteArray>("reported");
        QTest::newRow("allocated where Qt Quick draws") << QByteArray("quick")
                                                         << QByteArray("leaks_on_purpose.cpp");
        // QML allocates this item itself, so the report is recognised by Qt's creating function
        // and not by the helper's file name.
        QTest::newRow("created from QML") << QByteArray("qml") << QByteArray("QQmlType::create");
        QTest::newRow("held by a lost shared pointer") << QByteArray("shared")
                                                        << QByteArray("leaks_on_purpose.cpp");
    }

    void ourLostObjectsAreReported()
    {
#if !defined(__SANITIZE_ADDRESS__)
        QSKIP("leaks are reported only by the sanitized build");
#endif
        QFETCH(QByteArray, leak);
        QFETCH(QByteArray, reported);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KORVEL_LEAK"), QString::fromLatin1(leak));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // With abort_on_error=0 the sanitizer ends the helper by an ordinary exit, not an abort
        // signal, so exitCode() below is meaningful.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1:abort_on_error=0"));
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=%1/.ci/lsan.supp")
                               .arg(qEnvironmentVariable("KORVEL_SOURCE_DIR")));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("korvel_leaks_on_purpose")),
                      {});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QVERIFY(program.waitForFinished(120000));
        const QByteArray output = program.readAll();
        QVERIFY2(program.exitCode() != 0, output.constData());
        // A non-zero exit alone proves little: the helper also returns 2 when its QML window fails
        // to load. The summary shows that a leak was reported, and the row's text that it was the
        // expected one.
        QVERIFY2(output.contains("SUMMARY: AddressSanitizer:") && output.contains("leaked in"), output.constData());
        QVERIFY2(output.contains(reported), output.constData());
    }
};

KORVEL_TEST_CLASS(LeakRulesTest);

#include "tst_leak_rules.moc"
