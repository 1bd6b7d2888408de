/*
 * Checks how an auto-launch registration is put together on two platforms. The Linux part tests
 * the escaping of single Exec tokens first, then the whole desktop entry, then the launcher
 * writing, reading and removing that entry in a temporary folder picked through a made-up
 * environment. The Windows part runs the launcher on an in-memory facility that records its set-up
 * and can be told to fail. Both launchers must be initialized before they are queried, and the
 * tests check that an earlier query fails.
 */
#include "core/errors/app_exception.h"
#include "features/auto_launch/domain/auto_launch_identifier.h"
#include "features/auto_launch/domain/launch_at_startup_auto_launcher.h"
#include "features/auto_launch/domain/linux_xdg_auto_launcher.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// Made of letters and dots, which the file name conversion keeps, so it also serves as the stem of
// the expected .desktop file.
const QString kAppId = QStringLiteral("com.korvel.app");
const QString kLiveWatch = QStringLiteral("--background-live-watch");

// Starts from an empty environment, so the variables of the machine running the tests have no
// influence. A null string leaves its variable out, while a blank one such as two spaces is set as
// given; the tests tell these cases apart.
QProcessEnvironment environmentWith(const QString& home, const QString& configHome = {})
{
    QProcessEnvironment environment;
    if (!home.isNull())
        environment.insert(QStringLiteral("HOME"), home);
    if (!configHome.isNull())
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    return environment;
}

// A file that cannot be opened reads as empty text, so a check that some text is absent would also
// pass for a missing file.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The Windows facility as the launcher drives it.
class FakeStartupFacility final : public LaunchAtStartupFacility {
public:
    // One entry per setup() call, with the parts joined by bars as
    // name|executable|arguments|package. The length of the list thus tells how often the facility
    // was set up.
    QStringList setups;
    bool registered = false;
    // Makes isEnabled() and enable() throw. disable() ignores it and still succeeds.
    bool fails = false;

    void setup(const QString& appName, const QString& executable, const QStringList& args,
               const QString& packageName) override
    {
        setups << appName + QLatin1Char('|') + executable + QLatin1Char('|') + args.join(QLatin1Char(' '))
                + QLatin1Char('|') + packageName;
    }
    QCoro::Task<bool> isEnabled() override
    {
        if (fails)
            throw std::runtime_error("the registry could not be opened");
        co_return registered;
    }
    QCoro::Task<bool> enable() override
    {
        if (fails)
            throw std::runtime_error("the registry could not be opened");
        registered = true;
        co_return true;
    }
    QCoro::Task<bool> disable() override
    {
        registered = false;
        co_return true;
    }
};

} // namespace

class AutoLaunchRegistrationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void identifiersBecomeFileNames_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("safe");
        QTest::newRow("brand id") << kAppId << kAppId;
        // The outer blanks are trimmed, while the inner blank and the slash each turn into a
        // hyphen: three parts joined as com.korvel-app-x.
        QTest::newRow("blank and slash") << " com.korvel app/x " << "com.korvel-app-x";
        QTest::newRow("kept punctuation") << "a_b-c.d" << "a_b-c.d";
    }
    void identifiersBecomeFileNames()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, safe);
        QCOMPARE(safeAutoLaunchIdentifier(identifier), safe);
    }

    // Two separate rules meet here. A percent sign is doubled, because Exec uses it to start field
    // codes, but it does not call for quotes. Blanks, quotes, dollars, backticks and backslashes
    // put the whole token in double quotes, and inside them the double quote, dollar, backtick and
    // backslash also get a backslash. The single quote needs the quotes but no backslash.
    void execTokensAreQuotedWhereAShellWouldAct_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain argument") << kLiveWatch << kLiveWatch;
        QTest::newRow("blank") << "/opt/My App/korvel" << "\"/opt/My App/korvel\"";
        QTest::newRow("percent") << "/opt/100%/korvel" << "/opt/100%%/korvel";
        QTest::newRow("double quote") << "/opt/a\"b/korvel" << "\"/opt/a\\\"b/korvel\"";
        QTest::newRow("dollar and backtick") << "/opt/$x`y`" << "\"/opt/\\$x\\`y\\`\"";
        // Without the C++ escaping, the token /opt/a\b becomes "/opt/a\\b", with the backslash
        // doubled and the quotes part of the result.
        QTest::newRow("backslash") << "/opt/a\\b" << "\"/opt/a\\\\b\"";
        QTest::newRow("single quote") << "/opt/it's" << "\"/opt/it's\"";
    }
    void execTokensAreQuotedWhereAShellWouldAct()
    {
        QFETCH(QString, token);
        QFETCH(QString, escaped);
        QCOMPARE(LinuxXdgAutoLauncher::escapeExecToken(token), escaped);
    }

    void execTokensRefuseLineBreaks_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("line feed") << "/opt/a\nb";
        QTest::newRow("carriage return") << "/opt/a\rb";
        // The NUL is appended as a QChar because a plain string literal would be cut off at it
        // when converted to QString.
        QTest::newRow("nul") << QStringLiteral("/opt/a") + QChar(u'\0');
    }
    // A line break inside Exec would end the line and let the rest of the path be read as another
    // key, so the token is rejected instead of being escaped.
    void execTokensRefuseLineBreaks()
    {
        QFETCH(QString, token);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LinuxXdgAutoLauncher::escapeExecToken(token));
    }

    // GLib's launcher runs this Exec line as the one executable path with
    // its quotes, blank and dollar, followed by the one argument.
    void theDesktopEntryHoldsEveryLineInOrder()
    {
        // The path passes through two layers. It is trimmed and escaped as a token, turning $x
        // into \$x, and then escaped again as a desktop entry string, which doubles that backslash
        // to \\$x. The line feed in the name meets just the second layer and becomes a backslash
        // followed by n, so Name and Comment each stay on one line.
        const QString entry = LinuxXdgAutoLauncher::buildDesktopEntry(QStringLiteral("Kor\nvel"),
                                                                       QStringLiteral(" /opt/My \"App\" $x/korvel "),
                                                                       {kLiveWatch});
        QCOMPARE(entry, QStringLiteral("[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Version=1.0\n"
                                       "Name=Kor\\nvel\n"
                                       "Comment=Start Kor\\nvel for scheduled livestream monitoring\n"
                                       "Exec=\"/opt/My \\\\\"App\\\\\" \\\\$x/korvel\" --background-live-watch\n"
                                       "StartupNotify=false\n"
                                       "Terminal=false\n"
                                       "X-GNOME-Autostart-enabled=true\n"));
    }

    // The desktop file validator reads the entry of an executable path with
    // each character that needs quoting or escaping as well formed.
    void anOddExecutablePathMakesAValidEntry()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // A build dependency (desktop-file-utils): its absence fails, never skips, the check.
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is not installed");
        QTemporaryDir dir;
        QFile entry(dir.filePath(QStringLiteral("com.korvel.app.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        // The path has a blank, a dollar, a backslash, a percent sign, double quotes and
        // backticks, so the quoting rules of the token table are exercised together in one entry.
        entry.write(LinuxXdgAutoLauncher::buildDesktopEntry(QStringLiteral("Korvel"),
                                                           QStringLiteral("/p/odd dir$x\\y 100% \"q\" `b`/korvel"),
                                                           {kLiveWatch})
                        .toUtf8());
        // Closing flushes the buffered text to disk; the validator is another process and would
        // otherwise find an empty or partial file.
        entry.close();
        QProcess validate;
        validate.start(validator, {entry.fileName()});
        // The limit is in milliseconds, so 30 seconds. A process that could not be started also
        // makes this false.
        QVERIFY(validate.waitForFinished(30000));
        const QString said = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
        // The output is passed as the failure message, so a failing run shows what the validator
        // objected to. Warnings and hints without the word error are let through.
        QVERIFY2(validate.exitCode() == 0 && !said.contains(QStringLiteral("error")), qPrintable(said));
    }

    // An absolute XDG_CONFIG_HOME is used as it is. A relative, blank or absent one is ignored in
    // favour of .config below HOME.
    void theAutostartFolderFollowsTheEnvironment_data()
    {
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("folder");
        QTest::newRow("absolute config home") << "<dir>/config" << "<dir>/config/autostart";
        QTest::newRow("relative config home") << "relative/config" << "<dir>/home/.config/autostart";
        QTest::newRow("blank config home") << "  " << "<dir>/home/.config/autostart";
        QTest::newRow("no config home") << QString() << "<dir>/home/.config/autostart";
    }
    void theAutostartFolderFollowsTheEnvironment()
    {
        QFETCH(QString, configHome);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        // The table is filled before the temporary folder exists, so its rows carry the mark
        // <dir>, which is replaced here with the real path.
        const auto inDir = [&dir](QString path) { return path.replace(QStringLiteral("<dir>"), dir.path()); };
        LinuxXdgAutoLauncher launcher(environmentWith(inDir(QStringLiteral("<dir>/home")), inDir(configHome)));
        waitTask(launcher.initialize(kAppId, QStringLiteral("Korvel"), QStringLiteral("/opt/korvel/korvel"),
                                     {kLiveWatch}));
        QCOMPARE(launcher.registrationFile(), inDir(folder) + QStringLiteral("/com.korvel.app.desktop"));
    }

    // Each row breaks one condition and keeps the others valid. The last one leaves HOME out, and
    // since XDG_CONFIG_HOME is not set either, there is no folder to put the entry in.
    void initializeRefusesWhatCannotBeRegistered_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("path");
        QTest::newRow("relative executable") << "/home/u" << kAppId << "bin/korvel";
        QTest::newRow("blank executable") << "/home/u" << kAppId << "  ";
        QTest::newRow("blank identifier") << "/home/u" << "  " << "/opt/korvel";
        QTest::newRow("no home") << QString() << kAppId << "/opt/korvel";
    }
    void initializeRefusesWhatCannotBeRegistered()
    {
        QFETCH(QString, home);
        QFETCH(QString, identifier);
        QFETCH(QString, path);
        LinuxXdgAutoLauncher launcher(environmentWith(home));
        QVERIFY(failureOf(launcher.initialize(identifier, QStringLiteral("Korvel"), path, {kLiveWatch})));
        // Still not initialized: the next attempt is not skipped, and nothing else runs.
        QVERIFY(failureOf(launcher.isEnabled()));
    }

    void theEntryIsWrittenReadAndRemoved()
    {
        QTemporaryDir dir;
        // HOME is a fresh temporary folder without a .config inside, so the launcher itself has to
        // create the autostart folder before it can write the entry.
        LinuxXdgAutoLauncher launcher(environmentWith(dir.path()));
        QVERIFY(failureOf(launcher.enable()));
        waitTask(launcher.initialize(kAppId, QStringLiteral("Korvel"), QStringLiteral("/opt/Korvel App/korvel"),
                                     {kLiveWatch}));
        // Initializing alone registers nothing; the entry appears with enable().
        QVERIFY(!waitTask(launcher.isEnabled()));
        QVERIFY(waitTask(launcher.enable()));
        QVERIFY(waitTask(launcher.isEnabled()));
        QVERIFY(readText(launcher.registrationFile()).contains(
            QStringLiteral("Exec=\"/opt/Korvel App/korvel\" --background-live-watch\n")));
        // An entry the user edited no longer starts this executable as asked.
        QFile edited(launcher.registrationFile());
        QVERIFY(edited.open(QIODevice::Append));
        // The generated entry ends with a line feed, so the appended key lands on a line of its
        // own and is a real key, not a tail of the previous value.
        edited.write("Hidden=true\n");
        edited.close();
        QVERIFY(!waitTask(launcher.isEnabled()));
        // Enabling again replaces the whole file and does not add to it, which is why the Hidden
        // key is gone afterwards.
        QVERIFY(waitTask(launcher.enable()));
        QVERIFY(!readText(launcher.registrationFile()).contains(QStringLiteral("Hidden")));
        QVERIFY(waitTask(launcher.disable()));
        QVERIFY(!QFile::exists(launcher.registrationFile()));
        // Removing an entry that is already gone counts as success, so disable() can be repeated.
        QVERIFY(waitTask(launcher.disable()));
    }

    // A path is trimmed and wrapped in quotes once; one that already has quotes is not wrapped
    // again. The packaged row stays bare because its folder under WindowsApps carries this app's
    // identifier, while the folder of another package gets the ordinary quotes.
    void theWindowsExecutableIsQuotedUnlessPackaged_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("package");
        QTest::newRow("plain path") << " C:\\Program Files\\Korvel\\korvel.exe "
                                    << "\"C:\\Program Files\\Korvel\\korvel.exe\"" << kAppId;
        QTest::newRow("already quoted") << "\"C:\\Korvel\\korvel.exe\"" << "\"C:\\Korvel\\korvel.exe\"" << kAppId;
        QTest::newRow("packaged") << "C:\\Program Files\\WindowsApps\\com.korvel.app_1.0\\korvel.exe"
                                  << "C:\\Program Files\\WindowsApps\\com.korvel.app_1.0\\korvel.exe" << kAppId;
        QTest::newRow("another package") << "C:\\WindowsApps\\other\\korvel.exe"
                                         << "\"C:\\WindowsApps\\other\\korvel.exe\"" << kAppId;
    }
    void theWindowsExecutableIsQuotedUnlessPackaged()
    {
        QFETCH(QString, path);
        QFETCH(QString, executable);
        QFETCH(QString, package);
        // The test keeps its own shared pointer, so it can inspect the recorded set-ups after the
        // launcher has used the facility.
        auto facility = std::make_shared<FakeStartupFacility>();
        LaunchAtStartupAutoLauncher launcher(facility);
        waitTask(launcher.initialize(kAppId, QStringLiteral("Korvel"), path, {kLiveWatch}));
        // A second initialize() with another path and no arguments must have no effect: the list
        // compared below has a single entry, made from the first call.
        waitTask(launcher.initialize(kAppId, QStringLiteral("Korvel"), QStringLiteral("C:\\other.exe"), {}));
        QCOMPARE(facility->setups, QStringList{QStringLiteral("Korvel|") + executable + QStringLiteral("|") + kLiveWatch
                                               + QStringLiteral("|") + package});
    }

    // Here the query before initialize() is checked by its text as well, so that the failure is
    // known to come from the missing set-up and not from the facility, which is still working at
    // this point.
    void theWindowsLauncherAnswersThroughItsFacility()
    {
        auto facility = std::make_shared<FakeStartupFacility>();
        LaunchAtStartupAutoLauncher launcher(facility);
        const std::exception_ptr early = failureOf(launcher.isEnabled());
        QVERIFY(early);
        QVERIFY(errorText(early).contains(QStringLiteral("AutoLaunchService.isEnabled() called before initialize()")));
        waitTask(launcher.initialize(kAppId, QStringLiteral("Korvel"), QStringLiteral("C:\\korvel.exe"), {kLiveWatch}));
        QVERIFY(waitTask(launcher.enable()));
        QVERIFY(waitTask(launcher.isEnabled()));
        QVERIFY(waitTask(launcher.disable()));
        QVERIFY(!waitTask(launcher.isEnabled()));
        // A failing facility: a switch answers false, a query passes the failure on.
        facility->fails = true;
        // The error thrown by the facility's enable() is turned into a plain false here, so a
        // caller of the switch has to look at the answer.
        QVERIFY(!waitTask(launcher.enable()));
        QVERIFY(failureOf(launcher.isEnabled()));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source
// file, and it has to follow the class it describes.
KORVEL_TEST_CLASS(AutoLaunchRegistrationsTest);
#include "tst_auto_launch_registrations.moc"
