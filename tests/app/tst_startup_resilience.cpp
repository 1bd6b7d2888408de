#include "app_fixture.h"
#include "app/app_entry_gate.h"
#include "app/startup_sequence.h"
#include "core/binaries/binary_type.h"
#include "core/binaries/tools_folder.h"
#include "core/providers/app/app_providers.h"
#include "scripted_engine_starter.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

using namespace korvel;
using korvel::test::supportFolderIn;

namespace {

// Stand-ins big enough to pass the size check, so the gate finds every tool.
void installToolStandIns(const QString& supportFolder) {
    const QString binDir = mediaToolsBinDir(supportFolder);
    QVERIFY(QDir().mkpath(binDir));
    for (BinaryType type : allBinaryTypes()) {
        QFile tool(ToolFiles::program(binDir, type));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        QVERIFY(tool.resize(minimumBytes(type)));
    }
    QFile probe(ToolFiles::ffprobeBeside(ToolFiles::program(binDir, BinaryType::ffmpeg)));
    QVERIFY(probe.open(QIODevice::WriteOnly));
    QVERIFY(probe.resize(ffprobeMinimumBytes()));
}

} // namespace

class StartupResilienceTest : public QObject {
    Q_OBJECT
private:
    QByteArray m_bus;

private Q_SLOTS:
    void initTestCase() {
        // No session bus, so no keyring answers.
        m_bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvel-test-bus");
    }

    void cleanupTestCase() { qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus); }

    void unreadablePreferencesWithoutKeyringReachTheShell_data() {
        QTest::addColumn<bool>("garbage");
        QTest::newRow("not JSON") << true;
        QTest::newRow("not a file") << false;
    }

    void unreadablePreferencesWithoutKeyringReachTheShell() {
        QFETCH(bool, garbage);
        QTemporaryDir dir;
        const QString support = supportFolderIn(dir);
        QVERIFY(QDir().mkpath(support));
        const QString preferences = QDir(support).filePath(QStringLiteral("preferences.json"));
        if (garbage) {
            QFile file(preferences);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"values\": {\"settings_max_retries\": ");
        } else {
            QVERIFY(QDir().mkpath(preferences));
        }
        installToolStandIns(support);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("catalog"))));
        qputenv("KORVEL_TOOLS_CATALOG", dir.filePath(QStringLiteral("catalog")).toUtf8());
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
        QFile library(dir.filePath(QStringLiteral("bin/libkorvel_native.so")));
        QVERIFY(library.open(QIODevice::WriteOnly));
        library.close();

        ProcessEntryOptions o;
        o.executableDir = dir.filePath(QStringLiteral("bin"));
        o.clock = std::make_shared<SystemClock>();
        o.timers = std::make_shared<QtTimerSource>();
        o.backend.origin = QStringLiteral("https://127.0.0.1:9"); // nothing answers there
        const QString base = dir.path();
        o.knownFolders = [base](const QString& id) -> std::optional<QString> {
            return base + (id == QLatin1String(KnownFolder::roamingAppData) ? "/data" : "/cache");
        };
        o.engine = std::make_shared<ScriptedEngineStarter>();
        o.readSystemJournal = false;
        StartupSequence startup(std::move(o));
        QCoro::waitFor(startup.run());

        QVERIFY(!startup.bridgeFailure());
        QTRY_COMPARE(startup.entryGate()->screen(), AppEntryGate::Screen::Shell);
        QVERIFY(startup.preferences());
        if (garbage) {
            // The unreadable file is kept aside, never overwritten.
            QDirIterator kept(support, {QStringLiteral("preferences.json.unreadable-*")}, QDir::Files);
            QVERIFY(kept.hasNext());
        }
        QTRY_VERIFY(startup.backgroundDone());
    }
};

KORVEL_TEST_CLASS(StartupResilienceTest);

#include "tst_startup_resilience.moc"
