#include "core/platform/desktop/single_instance.h"
#include "core/platform/desktop/uri_scheme_registration.h"
#include "core/services/uri_scheme/uri_scheme_handler.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Keeps the links each callback received. The callbacks hold its address, so it is declared before
// the handler in each test and outlives it.
struct Recorder {
    QStringList downloads;
    QStringList updates;
    UriSchemeHandler::Callback download()
    {
        // The link is taken by value, so the coroutine has its own copy however long it runs.
        return [this](Uri uri) -> QCoro::Task<> {
            downloads.append(uri.toString());
            co_return;
        };
    }
    UriSchemeHandler::Callback update()
    {
        return [this](Uri uri) -> QCoro::Task<> {
            updates.append(uri.toString());
            co_return;
        };
    }
};

// A file that cannot be opened reads as empty, so a test that must know whether a file exists asks
// QFile::exists() instead.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The peer has to be built into the same folder as the test program.
QString peerProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/korvel_instance_peer"); }
} // namespace

class UriSchemeHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Scheme and host compare in lower case; other schemes and unknown links
    // are refused; a failing callback is swallowed and the link still counts.
    void routesByHost()
    {
        Recorder r;
        UriSchemeHandler handler(QStringLiteral("korvel"), r.download(), r.update());
        QVERIFY(waitTask(handler.handleUri(Uri::tryParse(QStringLiteral("KORVEL://DOWNLOAD?url=x")))));
        QVERIFY(waitTask(handler.handleUri(Uri::tryParse(QStringLiteral("korvel://browser-update?id=1")))));
        // An unknown host under the application's own scheme returns true though no callback runs;
        // the sizes of 1 below confirm that neither list grew.
        QVERIFY(waitTask(handler.handleUri(Uri::tryParse(QStringLiteral("korvel://elsewhere")))));
        // The host is one the handler knows, so it is the scheme alone that gets this link
        // refused.
        QVERIFY(!waitTask(handler.handleUri(Uri::tryParse(QStringLiteral("https://download?url=x")))));
        QVERIFY(!waitTask(handler.handleUri(std::nullopt)));
        QCOMPARE(r.downloads.size(), 1);
        QCOMPARE(r.updates.size(), 1);

        UriSchemeHandler failing(QStringLiteral("korvel"),
                                 [](Uri) -> QCoro::Task<> {
                                     throw std::runtime_error("boom");
                                     // Never reached, but it makes the lambda a coroutine, so the
                                     // exception travels in the task and meets the handler where
                                     // that is awaited.
                                     co_return;
                                 },
                                 {});
        QVERIFY(waitTask(failing.handleUri(Uri::tryParse(QStringLiteral("korvel://download?url=x")))));
        // This handler was given no callback for updates, and a known host without its callback
        // returns false, unlike the unknown host above.
        QVERIFY(!waitTask(failing.handleUri(Uri::tryParse(QStringLiteral("korvel://browser-update?id=1")))));
    }

    // Picks the link out of a command line. Other arguments are passed over, the scheme may be in
    // mixed case, and the first link wins: url=a is run and url=b is not.
    void launchArguments()
    {
        Recorder r;
        UriSchemeHandler handler(QStringLiteral("korvel"), r.download(), r.update());
        QVERIFY(!waitTask(handler.handleLaunchArguments({QStringLiteral("--verbose")})));
        QVERIFY(waitTask(handler.handleLaunchArguments(
            {QStringLiteral("--verbose"), QStringLiteral("Korvel://download?url=a"), QStringLiteral("korvel://download?url=b")})));
        QCOMPARE(r.downloads.size(), 1);
        QVERIFY(r.downloads.first().endsWith(QLatin1String("url=a")));
    }

    // Links handed over before the handler is ready wait, in order and
    // bounded, and run when it becomes ready.
    void queuesUntilReady()
    {
        Recorder r;
        UriSchemeHandler handler(QStringLiteral("korvel"), r.download(), r.update());
        // Five links more than the queue holds. The first one kept is url=0, so the overflow does
        // not push out the oldest.
        for (int i = 0; i < UriSchemeHandler::kMaxQueuedLinks + 5; ++i)
            handler.deliver(QStringLiteral("korvel://download?url=%1").arg(i));
        QVERIFY(r.downloads.isEmpty());
        handler.initialize();
        QTRY_COMPARE(r.downloads.size(), UriSchemeHandler::kMaxQueuedLinks);
        QVERIFY(r.downloads.first().endsWith(QLatin1String("url=0")));
        // Runs at once now, without counting against the limit of the queue, so the total goes one
        // above it.
        handler.deliver(QStringLiteral("korvel://download?url=late"));
        QTRY_COMPARE(r.downloads.size(), UriSchemeHandler::kMaxQueuedLinks + 1);
    }

    // The desktop entry declares the scheme with a quoted Exec; the default
    // joins mimeapps.list with every other line kept; a second run replaces
    // the earlier default instead of adding another.
    void registersTheScheme()
    {
        QTemporaryDir data;
        QTemporaryDir config;
        // Holds a foreign section, an old default for the scheme and another default behind it, so
        // the comparison below can tell a line replaced in its place from one removed and added at
        // the end.
        writeFile(config.filePath(QStringLiteral("mimeapps.list")),
                  "[Added Associations]\ntext/html=firefox.desktop;\n\n[Default Applications]\n"
                  "x-scheme-handler/korvel=old.desktop\nx-scheme-handler/http=firefox.desktop\n");
        // The space makes the quotes in Exec necessary; the quote and the dollar sign each need
        // escaping inside them.
        const UriSchemeRegistration registration{QStringLiteral("com.korvel.app"), QStringLiteral("Korvel"),
                                                 QStringLiteral("korvel"), QStringLiteral("/opt/My Apps/kor\"vel$x")};
        registerUriScheme(registration, data.path(), config.path());
        registerUriScheme(registration, data.path(), config.path());

        const QString entry = readText(data.filePath(QStringLiteral("applications/com.korvel.app.desktop")));
        QVERIFY(entry.contains(QLatin1String("\nMimeType=x-scheme-handler/korvel;\n")));
        // In the file two backslashes stand before the quote and the dollar sign: one escapes the
        // character inside the quoted argument, and the other escapes that backslash in the
        // entry's text. The %u, which the desktop replaces with the link, stays outside the
        // quotes.
        QVERIFY(entry.contains(QStringLiteral("\nExec=\"/opt/My Apps/kor\\\\\"vel\\\\$x\" %u\n")));
        QCOMPARE(readText(config.filePath(QStringLiteral("mimeapps.list"))),
                 QStringLiteral("[Added Associations]\ntext/html=firefox.desktop;\n\n[Default Applications]\n"
                                "x-scheme-handler/korvel=com.korvel.app.desktop\nx-scheme-handler/http=firefox.desktop\n"));
        // Both runs wrote the same file, so there is one entry and not two.
        QCOMPARE(QDir(data.filePath(QStringLiteral("applications"))).entryList(QDir::Files).size(), 1);

        // With no mimeapps.list to begin with, the file is created with just the section it needs.
        QTemporaryDir fresh;
        registerUriScheme(registration, data.path(), fresh.path());
        QCOMPARE(readText(fresh.filePath(QStringLiteral("mimeapps.list"))),
                 QStringLiteral("[Default Applications]\nx-scheme-handler/korvel=com.korvel.app.desktop\n"));
    }

    // An installed package's entry, where the desktop reads it, is not
    // copied into the user's folder; the link handler still names it. A
    // tarball's entry, which the desktop does not read, is.
    void installedPackageKeepsItsOwnEntry()
    {
        QTemporaryDir prefix;
        QDir().mkpath(prefix.filePath(QStringLiteral("libexec/korvel")));
        QDir().mkpath(prefix.filePath(QStringLiteral("share/applications")));
        writeFile(prefix.filePath(QStringLiteral("share/applications/com.korvel.app.desktop")), "[Desktop Entry]\n");
        // The program is never created; its path is enough to find the entry beside it under the
        // same prefix.
        const QString program = prefix.filePath(QStringLiteral("libexec/korvel/korvel"));
        const UriSchemeRegistration registration{QStringLiteral("com.korvel.app"), QStringLiteral("Korvel"),
                                                 QStringLiteral("korvel"), program};
        // The prefix's folder ends in a slash here, as such lists may have it, and must still
        // match; the path found has no doubled slash.
        const QStringList systemDirs{QStringLiteral("/usr/share"), prefix.filePath(QStringLiteral("share/"))};
        QCOMPARE(installedDesktopEntry(program, registration.applicationId, systemDirs),
                 prefix.filePath(QStringLiteral("share/applications/com.korvel.app.desktop")));

        QTemporaryDir data;
        QTemporaryDir config;
        registerUriScheme(registration, data.path(), config.path(), systemDirs);
        QVERIFY(!QFile::exists(data.filePath(QStringLiteral("applications/com.korvel.app.desktop"))));
        QVERIFY(readText(config.filePath(QStringLiteral("mimeapps.list")))
                    .contains(QLatin1String("x-scheme-handler/korvel=com.korvel.app.desktop")));

        // The entry still exists under the prefix, but this list does not name its folder, so it
        // does not count as installed and the user's folder gets one.
        const QStringList elsewhere{QStringLiteral("/usr/share")};
        QCOMPARE(installedDesktopEntry(program, registration.applicationId, elsewhere), QString());
        registerUriScheme(registration, data.path(), config.path(), elsewhere);
        QVERIFY(QFile::exists(data.filePath(QStringLiteral("applications/com.korvel.app.desktop"))));
    }

    // A percent sign begins a field code in Exec, so a literal one is doubled. The backtick gets
    // two backslashes, like the quote and the dollar sign in the registration test.
    void execLineEscapesPercent()
    {
        QCOMPARE(desktopExecLine(QStringLiteral("/a/100%/k`v")), QStringLiteral("\"/a/100%%/k\\\\`v\" %u"));
    }

    // A second launch, a real process, hands its link to the listening
    // instance and exits 0; with nobody listening it reports failure.
    void secondLaunchHandsOver()
    {
        QTemporaryDir runtime;
        const QString socket = SingleInstance::socketPath(QStringLiteral("com.korvel.app"), runtime.path());
        // Nobody listens yet, so the hand-over fails and the peer exits with 2. Waiting for it
        // here is harmless, as it needs no answer from this process.
        QCOMPARE(QProcess::execute(peerProgram(), {socket, QStringLiteral("korvel://download?url=x")}), 2);

        SingleInstance first;
        QVERIFY(first.listen(socket));
        QSignalSpy received(&first, &SingleInstance::argumentsReceived);
        QProcess second;
        // Started without waiting, because the listener lives in this thread: it can accept the
        // connection only while the QTRY macros below run the event loop.
        second.start(peerProgram(), {socket, QStringLiteral("korvel://download?url=https%3A%2F%2Fa.example")});
        QTRY_COMPARE(received.size(), 1);
        QTRY_COMPARE(second.state(), QProcess::NotRunning);
        QCOMPARE(second.exitCode(), 0);
        // The percent-encoded part arrives unchanged; nothing on the way decodes it.
        QCOMPARE(received.first().first().toStringList(),
                 QStringList{QStringLiteral("korvel://download?url=https%3A%2F%2Fa.example")});

        // A socket with a living listener is not taken over, unlike the stale file tested further
        // down.
        SingleInstance other;
        QVERIFY(!other.listen(socket));
    }

    // Another user's launch is refused even when it can reach the socket
    // file: the instance asks the kernel who connected and hangs up.
    void anotherUsersLaunchIsRefused()
    {
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody)
            QSKIP("needs root to start a launch as another user");
        // Copied out because getpwnam() returns a shared buffer that a later lookup may overwrite.
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        QTemporaryDir runtime;
        const QString socket = SingleInstance::socketPath(QStringLiteral("com.korvel.app"), runtime.path());
        SingleInstance first;
        QVERIFY(first.listen(socket));
        // Open the way on purpose, so only the check of the peer stands.
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ExeOwner | QFileDevice::ExeOther));
        // Together with the search permission on the folder this lets any user connect. Otherwise
        // the file system could stop the launch, and the test would pass without the instance
        // having checked anything.
        QVERIFY(::chmod(QFile::encodeName(socket).constData(), 0777) == 0);
        QSignalSpy received(&first, &SingleInstance::argumentsReceived);

        QProcess other;
        // Runs in the child between fork and exec. The order matters: groups and group id go
        // first, since after setuid() the process no longer has the right to change them.
        other.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(125);
        });
        other.start(peerProgram(), {socket, QStringLiteral("korvel://download?url=https%3A%2F%2Fa.example")});
        QTRY_COMPARE(other.state(), QProcess::NotRunning);
        QCOMPARE(other.exitCode(), 2);
        QCOMPARE(received.size(), 0);

        // The same socket then takes a launch by the listener's own user, so the refusal was about
        // who connected, and the instance still serves after it.
        QProcess same;
        same.start(peerProgram(), {socket, QStringLiteral("korvel://x")});
        QTRY_COMPARE(received.size(), 1);
        QTRY_COMPARE(same.state(), QProcess::NotRunning);
        QCOMPARE(same.exitCode(), 0);
    }

    // A socket file left by an ended instance is taken over.
    void replacesAStaleSocket()
    {
        QTemporaryDir runtime;
        const QString socket = SingleInstance::socketPath(QStringLiteral("com.korvel.app"), runtime.path());
        // A plain file is enough here: a Unix socket cannot be bound to a path that exists, so
        // listen() has to get past whatever lies there.
        writeFile(socket, "stale");
        SingleInstance instance;
        QVERIFY(instance.listen(socket));
    }

    // Whatever is encoded comes back equal, and damaged or oversized input gives no value at all,
    // never part of the arguments.
    void messagesAreBounded()
    {
        const QStringList arguments{QStringLiteral("a"), QStringLiteral("korvel://x")};
        QCOMPARE(decodeInstanceMessage(encodeInstanceMessage(arguments)), std::optional(arguments));
        QByteArray truncated = encodeInstanceMessage(arguments);
        // One byte short is already refused.
        truncated.chop(1);
        QVERIFY(!decodeInstanceMessage(truncated));
        // The argument's text alone fills the limit, and its framing comes on top.
        QVERIFY(!decodeInstanceMessage(encodeInstanceMessage({QString(SingleInstance::kMaxMessageBytes, QLatin1Char('x'))})));
        // The length is given, so the array holds exactly these four bytes and nothing follows
        // them.
        QVERIFY(!decodeInstanceMessage(QByteArray("\xff\xff\xff\xff", 4)));
    }
};
KORVEL_TEST_CLASS(UriSchemeHandlerTest);

#include "tst_uri_scheme_handler.moc"
