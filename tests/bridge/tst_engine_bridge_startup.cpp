/*
 * Runs initEngineBridge against a scripted engine library and checks which replies let start-up
 * finish and which make it throw. EngineFolder puts the scripted library into a temporary folder
 * under the engine's file name, and run() turns the outcome of one start into a text. Replies have
 * to be set through controls before run(), because start-up asks for them while it runs. The
 * number of the last operation then tells how far start-up got: 34 answers the ABI check and 20
 * starts the manager.
 */
#include "support/task_wait.h"
#include "bridge/engine_bridge_startup.h"
#include "bridge/engine_exceptions.h"
#include "bridge/engine_lib.h"
#include "scripted_engine.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::bridge;
using korvel::test::waitTask;
using korvel::test::ScriptedEngine;
using korvel::test::textReply;

namespace {
// Sixty-four characters, of which the mismatch message shows the first twelve: "0123456789ab".
const QString kExpected = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// A folder holding a copy of the scripted engine under the engine's name,
// with its own replies.
struct EngineFolder {
    // Declared first, so it is destroyed last: the folder is removed only after lib and controls,
    // which work with the file inside it, are gone.
    QTemporaryDir dir;
    std::unique_ptr<ScriptedEngine> controls;
    EngineLib lib;

    EngineFolder() {
        const QString target = dir.filePath(QString::fromLatin1(kEngineLibraryFileName));
        // Copied before ScriptedEngine is created, so that the path it receives already names a
        // file.
        QFile::copy(ScriptedEngine::pathOf(QStringLiteral("korvel_scripted_engine")), target);
        controls = std::make_unique<ScriptedEngine>(target, false);
    }

    // Hands out the folder's own lib each time, so two runs of one EngineFolder work on the same
    // EngineLib. repeatedStartIsTolerated depends on that.
    EngineBridgeStartup startup() {
        EngineBridgeStartup s;
        s.executableDir = dir.path();
        s.panicDir = dir.filePath(QStringLiteral("panics"));
        s.release = QStringLiteral("korvel@1.0.0");
        s.lib = &lib;
        s.expectedAbi = kExpected;
        return s;
    }

    // The error text start-up failed with, "" when it came up.
    QString run() {
        try {
            waitTask(initEngineBridge(startup()));
        } catch (const std::exception& error) {
            // The expected texts include the exception's name, as in "EngineException(no
            // threads)", so comparing the text checks the kind of error as well as its message.
            return QString::fromUtf8(error.what());
        }
        return QString();
    }
};
} // namespace

class EngineBridgeStartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingLibrary() {
        QTemporaryDir empty;
        QTemporaryDir working;
        // A library in the working folder does not count.
        QFile::copy(ScriptedEngine::pathOf(QStringLiteral("korvel_scripted_engine")),
                    working.filePath(QString::fromLatin1(kEngineLibraryFileName)));
        // The current folder belongs to the whole process. It is put back before the first
        // QCOMPARE, because a failed check returns at once and would leave later tests in a folder
        // that is deleted along with `working`.
        const QString before = QDir::currentPath();
        QDir::setCurrent(working.path());
        EngineLib lib;
        EngineBridgeStartup startup;
        startup.executableDir = empty.path();
        startup.lib = &lib;
        // Stays empty when nothing is thrown, so a start that wrongly succeeds fails the
        // comparison below.
        QString text;
        try {
            waitTask(initEngineBridge(startup));
        } catch (const BridgeStateException& error) {
            text = error.message();
        }
        QDir::setCurrent(before);
        QCOMPARE(text, QStringLiteral("libkorvel_native.so is missing beside the executable"));
        QVERIFY(!lib.isInitialized());
    }

    void abiCheck_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("equal") << kExpected.toUtf8() << QString();
        // White space around the answer is ignored, while the next row shows that letter case is
        // not.
        QTest::newRow("surrounding blanks and breaks") << (" \r\n" + kExpected.toUtf8() + "\n") << QString();
        QTest::newRow("upper case")
            << kExpected.toUpper().toUtf8()
            << QStringLiteral("NativeBridgeMismatch: the engine library belongs to another build "
                              "of this app (engine bridge 0123456789AB, app bridge 0123456789ab). "
                              "The installation is incomplete.");
        // Two blanks leave nothing after trimming, and the message then says "none" in place of
        // the first twelve characters.
        QTest::newRow("empty") << QByteArray("  ")
                               << QStringLiteral(
                                      "NativeBridgeMismatch: the engine library belongs to another build "
                                      "of this app (engine bridge none, app bridge 0123456789ab). "
                                      "The installation is incomplete.");
        // Shorter than twelve characters, so the message shows the answer whole.
        QTest::newRow("eight characters")
            << QByteArray("deadbeef")
            << QStringLiteral("NativeBridgeMismatch: the engine library belongs to another "
                              "build of this app (engine bridge deadbeef, app bridge "
                              "0123456789ab). The installation is incomplete.");
    }

    void abiCheck() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, failure);
        EngineFolder folder;
        folder.controls->setReply(34, textReply(0, answer));
        QCOMPARE(folder.run(), failure);
        // The manager is started only after the check passed.
        QCOMPARE(folder.controls->lastOperation(), failure.isEmpty() ? 20 : 34);
    }

    void telemetryFailureIsNotFatal() {
        EngineFolder folder;
        folder.controls->setReply(34, textReply(0, kExpected.toUtf8()));
        // A reply with a status other than 0 for the telemetry step. The empty text and the last
        // operation 20 show that start-up still went on to the manager.
        folder.controls->setReply(29, textReply(3, "telemetry broke"));
        QCOMPARE(folder.run(), QString());
        QCOMPARE(folder.controls->lastOperation(), 20);
        QCOMPARE(folder.controls->lastArguments(), QByteArray::fromHex("0a000000"));
    }

    void managerStart_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failure");
        // Status 4 lets start-up finish although the reply carries a text, hence the empty
        // failure.
        QTest::newRow("already initialized") << textReply(4, "DownloadManager already initialized") << QString();
        // Only the reply's status tells a repeat: words alike are an error.
        QTest::newRow("error that reads alike")
            << textReply(1, "DownloadManager already initialized")
            << QStringLiteral("EngineException(DownloadManager already initialized)");
        QTest::newRow("other error") << textReply(1, "no threads")
                                     << QStringLiteral("EngineException(no threads)");
    }

    void managerStart() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failure);
        EngineFolder folder;
        folder.controls->setReply(34, textReply(0, kExpected.toUtf8()));
        folder.controls->setReply(20, reply);
        QCOMPARE(folder.run(), failure);
    }

    void telemetryGetsReleaseAndPanicFolder() {
        EngineFolder folder;
        folder.controls->setReply(34, textReply(0, kExpected.toUtf8()));
        // The manager's refusal ends this run, and its result is ignored. The panic folder is
        // named in startup() but not made by EngineFolder, so finding it afterwards shows that
        // start-up makes it even when the manager does not come up.
        folder.controls->setReply(20, textReply(1, "stop here"));
        folder.run();
        QVERIFY(QDir(folder.dir.filePath(QStringLiteral("panics"))).exists());
    }

    void repeatedStartIsTolerated() {
        EngineFolder folder;
        folder.controls->setReply(34, textReply(0, kExpected.toUtf8()));
        QCOMPARE(folder.run(), QString());
        // The second start meets a lib that the first one has already initialized, and has to end
        // without an error too.
        QCOMPARE(folder.run(), QString());
        QVERIFY(folder.lib.isInitialized());
    }
};

KORVEL_TEST_CLASS(EngineBridgeStartupTest);
#include "tst_engine_bridge_startup.moc"
