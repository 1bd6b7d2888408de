/*
 * Exercises the launcher that starts the app at login through a launchd agent file, and below it
 * the control that talks to launchctl. AgentFixture points a launcher at a temporary home, hands
 * it a fake control and a recording attribution callback, and waits for initialize() before a test
 * calls anything else. Tests then call enable(), disable() or isEnabled() and compare the plist on
 * disk, byte for byte where they can, with the text from agentWith(). The last tests drop the
 * launcher and run the process control over a scripted runner, checking the exact command lines.
 */
#include "core/binaries/tool_process_runner.h"
#include "core/errors/app_exception.h"
#include "features/auto_launch/domain/macos_launch_agent_auto_launcher.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// The launcher is initialized with this id and must then report kAgentLabel as its label. The id
// is also the bundle named in the plist and in the attribution call.
const QString kAgentAppId = QStringLiteral("com.korvel.app");
const QString kAgentLabel = QStringLiteral("com.korvel.app.background-live-watch");
// Used as text in the plist and in the attribution call; the tests create no file at this path.
const QString kAgentExecutable = QStringLiteral("/Applications/Korvel.app/Contents/MacOS/Korvel");

// launchctl's enable state as a map, refusing to enable when told.
class FakeLaunchAgentControl final : public MacOsLaunchAgentControl {
public:
    // An empty set means nothing is disabled, so a new fake never makes the launcher read as off
    // by itself.
    QSet<QString> disabled;
    bool enableFails = false;
    // Labels of the setDisabled() calls that went through, in call order. A refused call leaves no
    // entry.
    QStringList enabled;

    QCoro::Task<bool> isDisabled(QString label) override { co_return disabled.contains(label); }
    QCoro::Task<> setDisabled(bool off, QString label) override
    {
        // Checked before either container changes, so a refusal leaves the fake as it was. The
        // throw happens inside a coroutine and so reaches the caller when the task is awaited.
        if (enableFails)
            throw std::runtime_error("/bin/launchctl enable: Operation not permitted (exit code 1)");
        if (off)
            disabled.insert(label);
        else
            disabled.remove(label);
        enabled << label;
        co_return;
    }
};

// id and launchctl as the process control runs them.
class ScriptedToolRunner final : public ToolProcessRunner {
public:
    // One line per run, the program and its arguments joined by single spaces, so a test can
    // compare whole command lines and their order.
    QStringList calls;
    QByteArray printed;
    int launchctlExit = 0;

    QCoro::Task<ToolRunResult> run(QString program, QStringList arguments, std::chrono::milliseconds,
                                   std::shared_ptr<ProcessCancellation>) override
    {
        calls << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        ToolRunResult result;
        result.exitCode = 0;
        // The user id ends in a newline, as id prints it. The control has to strip it to build a
        // domain such as gui/501.
        if (program == QLatin1String("/usr/bin/id")) {
            result.standardOutput = "501\n";
        } else {
            // Only programs other than id get the scripted exit code, so a failing launchctl does
            // not also break the user id lookup that comes first.
            result.exitCode = launchctlExit;
            result.standardOutput = printed;
            result.standardError = launchctlExit ? "Operation not permitted\n" : "";
        }
        co_return result;
    }
};

// Gives a null string when the file cannot be opened, so a missing agent shows up as a failed
// comparison with the expected text.
QString plistText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// QVERIFY returns from this helper alone: when the open fails, the failure is recorded and the
// calling test goes on. The file is flushed and closed on return, before the launcher reads it.
void writeText(const QString& path, const QString& text)
{
    // A new temporary home has no Library/LaunchAgents yet, and opening a file does not create its
    // folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The attribution callback holds the fixture's address, so a fixture must stay where it was built.
// The launcher is declared last and is therefore destroyed first, while the members its callback
// uses still exist.
struct AgentFixture {
    QTemporaryDir home;
    std::shared_ptr<FakeLaunchAgentControl> control = std::make_shared<FakeLaunchAgentControl>();
    // One map per attribution call: the arguments as sent, with channel and method added as two
    // more keys, so a single comparison covers the whole call.
    QList<QVariantMap> attributions;
    QVariant attributionAnswer = true;
    std::unique_ptr<MacOsLaunchAgentAutoLauncher> launcher;

    AgentFixture()
    {
        // Starts empty instead of copying the system environment, so HOME is the only variable the
        // launcher sees and the agent lands in the temporary folder.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), home.path());
        launcher = std::make_unique<MacOsLaunchAgentAutoLauncher>(
            environment, control, [this](QString channel, QString method, QVariantMap arguments) -> QCoro::Task<QVariant> {
                arguments.insert(QStringLiteral("channel"), channel);
                arguments.insert(QStringLiteral("method"), method);
                attributions << arguments;
                // Read at the time of the call, so a test can change attributionAnswer after the
                // fixture is built.
                co_return attributionAnswer;
            });
        waitTask(launcher->initialize(kAgentAppId, QStringLiteral("Korvel"), kAgentExecutable,
                                      {QStringLiteral("--background-live-watch")}));
    }
    QString file() const { return launcher->registrationFile(); }
};

// The agent as the launcher writes it, with `bundle` as the attribution entry.
QString agentWith(const QString& bundleEntry)
{
    // The entry goes in between Label and ProgramArguments as it stands, so it must bring its own
    // eight-space indent and final newline. An empty entry gives an agent without attribution.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""
                          " \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n"
                          "    <dict>\n"
                          "        <key>Label</key>\n"
                          "        <string>com.korvel.app.background-live-watch</string>\n")
        + bundleEntry
        + QStringLiteral("        <key>ProgramArguments</key>\n"
                         "        <array>\n"
                         "            <string>/Applications/Korvel.app/Contents/MacOS/Korvel</string>\n"
                         "            <string>--background-live-watch</string>\n"
                         "        </array>\n"
                         "        <key>RunAtLoad</key>\n"
                         "        <true/>\n"
                         "        <key>LimitLoadToSessionType</key>\n"
                         "        <string>Aqua</string>\n"
                         "        <key>ProcessType</key>\n"
                         "        <string>Interactive</string>\n"
                         "    </dict>\n"
                         "</plist>\n");
}

const QString kOwnBundle = QStringLiteral("        <key>AssociatedBundleIdentifiers</key>\n"
                                          "        <string>com.korvel.app</string>\n");

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The launcher tests build their own fixture, so no agent file carries over from one
// to the next.
class LaunchAgentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enableWritesTheAgentAndEnablesIt()
    {
        AgentFixture f;
        QCOMPARE(f.launcher->label(), kAgentLabel);
        QCOMPARE(f.file(), f.home.path() + QStringLiteral("/Library/LaunchAgents/") + kAgentLabel + QStringLiteral(".plist"));
        // The fake reports the label as not disabled here, so it is the absent file that makes the
        // agent read as off.
        QVERIFY(!waitTask(f.launcher->isEnabled()));
        QVERIFY(waitTask(f.launcher->enable()));
        QCOMPARE(plistText(f.file()), agentWith(kOwnBundle));
        // The list has one entry, so enable() must go to the control exactly once.
        QCOMPARE(f.control->enabled, QStringList{kAgentLabel});
        // The parentheses round the map keep the macro from splitting its arguments at the commas
        // inside the braces.
        QCOMPARE(f.attributions.first(),
                 (QVariantMap{{"bundleIdentifier", kAgentAppId}, {"executablePath", kAgentExecutable},
                              {"channel", "com.korvel.app/startup_attribution"}, {"method", "ensureRegistered"}}));
        // Nothing of the staging is left beside the agent.
        QCOMPARE(QDir(QFileInfo(f.file()).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{kAgentLabel + QStringLiteral(".plist")});
        QVERIFY(waitTask(f.launcher->disable()));
        QVERIFY(!QFile::exists(f.file()));
    }

    // A refused launchctl enable leaves the agent as it was before.
    void aRefusedEnableRestoresThePreviousAgent_data()
    {
        QTest::addColumn<QString>("previous");
        // A null string stands for no file. The test asks isNull(), not isEmpty(), to tell the
        // rows apart.
        QTest::newRow("no agent before") << QString();
        QTest::newRow("an older agent") << QStringLiteral("<plist version=\"1.0\"><dict/></plist>\n");
    }
    void aRefusedEnableRestoresThePreviousAgent()
    {
        QFETCH(QString, previous);
        AgentFixture f;
        if (!previous.isNull())
            writeText(f.file(), previous);
        // Set after the older agent is in place, so the file to be restored exists before the
        // refusal.
        f.control->enableFails = true;
        QVERIFY(failureOf(f.launcher->enable()));
        QCOMPARE(QFile::exists(f.file()), !previous.isNull());
        if (!previous.isNull())
            QCOMPARE(plistText(f.file()), previous);
    }

    void aRefusedAttributionStopsTheEnable()
    {
        AgentFixture f;
        // A string where the default answer is a bool. QVariant would convert this text to true,
        // so the refusal shows that the launcher looks at the type of the answer too.
        f.attributionAnswer = QStringLiteral("true");
        const std::exception_ptr failure = failureOf(f.launcher->enable());
        QVERIFY(errorText(failure).contains(QStringLiteral("Could not register the startup app with Launch Services")));
        QVERIFY(!QFile::exists(f.file()));
    }

    // The attribution entry is brought to the current bundle; one that
    // already names it, alone or in a list, is left as written.
    void theAttributionIsRepairedOnlyWhereItIsMissing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("rewritten");
        // The own bundle comes second, so a check of the first list entry alone would rewrite this
        // agent and fail the row.
        const QString list = QStringLiteral("        <key>AssociatedBundleIdentifiers</key>\n"
                                            "        <array>\n"
                                            "            <string>com.other</string>\n"
                                            "            <string>com.korvel.app</string>\n"
                                            "        </array>\n");
        QTest::newRow("own bundle") << kOwnBundle << false;
        QTest::newRow("list with own bundle") << list << false;
        QTest::newRow("another bundle") << QStringLiteral("        <key>AssociatedBundleIdentifiers</key>\n"
                                                          "        <string>com.other</string>\n")
                                        << true;
        QTest::newRow("no attribution") << QString() << true;
    }
    void theAttributionIsRepairedOnlyWhereItIsMissing()
    {
        QFETCH(QString, entry);
        QFETCH(bool, rewritten);
        AgentFixture f;
        writeText(f.file(), agentWith(entry));
        // The repair happens within isEnabled(); enable() is never called here. The answer is true
        // in all four rows, so a missing or foreign attribution does not turn the agent off.
        QVERIFY(waitTask(f.launcher->isEnabled()));
        const QString text = plistText(f.file());
        QCOMPARE(text == agentWith(entry), !rewritten);
        if (rewritten) {
            QVERIFY(text.contains(QStringLiteral("<key>AssociatedBundleIdentifiers</key>\n        <string>com.korvel.app</string>")));
            // The foreign id must be replaced, not kept beside the new one.
            QVERIFY(!text.contains(QStringLiteral("com.other")));
        }
    }

    void anAgentThatDoesNotStartThisExecutableReadsAsOff_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not XML") << QStringLiteral("<plist><dict>");
        QTest::newRow("another executable") << agentWith(kOwnBundle).replace(kAgentExecutable, QStringLiteral("/opt/x"));
        // The text holds a single true element, the value of RunAtLoad, so nothing else changes.
        QTest::newRow("not at load") << agentWith(kOwnBundle).replace(QStringLiteral("<true/>"), QStringLiteral("<false/>"));
    }
    void anAgentThatDoesNotStartThisExecutableReadsAsOff()
    {
        QFETCH(QString, text);
        AgentFixture f;
        writeText(f.file(), text);
        QVERIFY(!waitTask(f.launcher->isEnabled()));
        // enable() must replace whatever it finds, even text that does not parse, with the
        // complete agent.
        QVERIFY(waitTask(f.launcher->enable()));
        QCOMPARE(plistText(f.file()), agentWith(kOwnBundle));
    }

    void launchctlDisabledReadsAsOff()
    {
        AgentFixture f;
        QVERIFY(waitTask(f.launcher->enable()));
        // The agent file stays in place, so isEnabled() has to ask the control as well as read the
        // plist.
        f.control->disabled.insert(kAgentLabel);
        QVERIFY(!waitTask(f.launcher->isEnabled()));
    }

    void initializeNeedsAHomeAndAnAbsolutePath()
    {
        MacOsLaunchAgentAutoLauncher homeless(QProcessEnvironment(), std::make_shared<FakeLaunchAgentControl>(), {});
        QVERIFY(failureOf(homeless.initialize(kAgentAppId, QStringLiteral("Korvel"), kAgentExecutable, {})));
        // After a failed initialize() the state query fails too; it does not answer false.
        QVERIFY(failureOf(homeless.isEnabled()));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/Users/u"));
        // HOME is set this time, which leaves the relative executable path as the reason to
        // refuse.
        MacOsLaunchAgentAutoLauncher relative(environment, std::make_shared<FakeLaunchAgentControl>(), {});
        QVERIFY(failureOf(relative.initialize(kAgentAppId, QStringLiteral("Korvel"), QStringLiteral("Korvel"), {})));
    }

    void theProcessControlReadsTheUsersGuiDomain_data()
    {
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("listed as disabled")
            << QByteArray("disabled services = {\n\t\"com.korvel.app.background-live-watch\" => true\n}\n") << true;
        // No header line and no spaces round the arrow: the reading must not depend on either.
        QTest::newRow("listed as enabled")
            << QByteArray("\t\"com.korvel.app.background-live-watch\"=>false\n") << false;
        // The label is a prefix of the one listed, so a plain substring search would wrongly
        // report it as disabled.
        QTest::newRow("only a longer label")
            << QByteArray("\t\"com.korvel.app.background-live-watch.old\" => true\n") << false;
        QTest::newRow("not listed") << QByteArray("disabled services = {\n}\n") << false;
    }
    void theProcessControlReadsTheUsersGuiDomain()
    {
        QFETCH(QByteArray, printed);
        QFETCH(bool, disabled);
        auto runner = std::make_shared<ScriptedToolRunner>();
        runner->printed = printed;
        ProcessMacOsLaunchAgentControl control(runner);
        QCOMPARE(waitTask(control.isDisabled(kAgentLabel)), disabled);
        waitTask(control.setDisabled(false, kAgentLabel));
        // The user id is looked up once for each operation, giving four runs in all. Passing false
        // to setDisabled() selects the enable verb.
        QCOMPARE(runner->calls, (QStringList{"/usr/bin/id -u", "/bin/launchctl print-disabled gui/501", "/usr/bin/id -u",
                                             "/bin/launchctl enable gui/501/com.korvel.app.background-live-watch"}));
    }

    void aFailingLaunchctlIsAProcessFailure()
    {
        auto runner = std::make_shared<ScriptedToolRunner>();
        runner->launchctlExit = 1;
        ProcessMacOsLaunchAgentControl control(runner);
        const std::exception_ptr failure = failureOf(control.setDisabled(false, kAgentLabel));
        QVERIFY(errorText(failure).contains(QStringLiteral("/bin/launchctl enable gui/501/") + kAgentLabel));
        // The message joins the tool's error output, its newline removed, with the exit code.
        // FakeLaunchAgentControl throws text of the same shape.
        QVERIFY(errorText(failure).contains(QStringLiteral("Operation not permitted (exit code 1)")));
    }
};

// Registers the class with the test program. The moc include after it is needed because a Q_OBJECT
// class is defined in this source file.
KORVEL_TEST_CLASS(LaunchAgentTest);
#include "tst_launch_agent.moc"
