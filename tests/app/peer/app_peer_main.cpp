/*
 * Connects the application's startup and signals to plain text lines on stdin and stdout. main
 * first settles whether a running instance takes this launch; if none does, it listens on the
 * socket, builds the options and starts runAndReport, which continues inside the event loop. Once
 * startup has finished, that coroutine reports screens and questions and feeds answers back to the
 * shell. The exit code is 2 without a root folder, 3 when the socket cannot be listened on, and 1
 * when startup yields no gate or shell.
 */
#include "app/app_entry_gate.h"
#include "app/app_link_intake.h"
#include "app/startup_sequence.h"
#include "app/native_engine_starter.h"
#include "core/platform/desktop/single_instance.h"
#include "features/shell/presentation/app_scaffold_state.h"

#include <QApplication>
#include <QDir>
#include <QMetaEnum>
#include <QSocketNotifier>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <cstdio>
#include <qcorotask.h>
#include <unistd.h>

using namespace korvel;

// The whole application as a process, for tests that drive it from outside:
// its data under KORVEL_PEER_ROOT, the maker's API on a closed loopback port.
// It tells on stdout which screen it shows ("screen Shell") and each question
// it asks ("question <id> <message>"); a line "answer <id> <0|1>" on stdin
// answers one. A later launch with the same root hands its arguments to the
// running one and ends.
namespace {

void tell(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Output to a pipe is buffered in blocks, so without the flush a waiting test would not see
    // the line.
    std::fflush(stdout);
}

// Holds `startup` by reference across suspension, so the caller must keep it alive; main does so
// on its stack.
QCoro::Task<> runAndReport(StartupSequence& startup)
{
    auto starting = startup.run();
    co_await std::move(starting);
    AppEntryGate* gate = startup.entryGate();
    AppScaffoldState* shell = startup.shell();
    if (!gate || !shell) {
        tell(QStringLiteral("failed"));
        QCoreApplication::exit(1);
        co_return;
    }
    const auto screen = [gate] {
        tell(QStringLiteral("screen ")
             + QLatin1String(QMetaEnum::fromType<AppEntryGate::Screen>().valueToKey(int(gate->screen()))));
    };
    QObject::connect(gate, &AppEntryGate::screenChanged, gate, screen);
    // Connecting does not replay the current screen, so it is told once by hand.
    screen();
    QObject::connect(shell, &AppScaffoldState::confirmationRequested, shell,
                     [](int id, const QString&, const QString& message) {
                         // The message is filled in last, so a "%1" within it is left as it is.
                         tell(QStringLiteral("question %1 %2").arg(id).arg(message));
                     });
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, shell);
    QObject::connect(input, &QSocketNotifier::activated, shell, [shell, input] {
        char buffer[256] = {};
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        // At end of file the descriptor stays readable, and the notifier would fire without end
        // unless disabled.
        if (read <= 0) {
            input->setEnabled(false);
            return;
        }
        for (const QString& line : QString::fromUtf8(buffer, int(read)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList words = line.split(QLatin1Char(' '));
            // "answer 7 1" accepts question 7; lines of another shape are ignored.
            if (words.size() == 3 && words[0] == QLatin1String("answer"))
                shell->answerConfirmation(words[1].toInt(), words[2] == QLatin1String("1"));
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Qt requires this call before the application object is created.
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    const QString root = qEnvironmentVariable("KORVEL_PEER_ROOT");
    if (root.isEmpty())
        return 2;
    const QStringList arguments = app.arguments().mid(1);
    const QString socket = QDir(root).filePath(QStringLiteral("instance.sock"));
    // Tried before listening, so that a later launch passes on its arguments and ends instead of
    // starting a second application.
    if (SingleInstance::handOver(socket, arguments))
        return 0;
    SingleInstance instance;
    if (!instance.listen(socket))
        return 3;

    ProcessEntryOptions options;
    options.arguments = arguments;
    options.executableDir = qEnvironmentVariable("KORVEL_BIN_DIR");
    options.clock = std::make_shared<SystemClock>();
    options.timers = std::make_shared<QtTimerSource>();
    options.backend.origin = QStringLiteral("https://127.0.0.1:9"); // nothing answers there
    options.knownFolders = [root](const QString& id) -> std::optional<QString> {
        return root + (id == QLatin1String(KnownFolder::roamingAppData) ? "/data" : "/cache");
    };
    options.engine = std::make_shared<NativeEngineStarter>();
    options.readSystemJournal = false;
    StartupSequence startup(std::move(options));
    // Connected before startup begins, so launches handed over while it is still running reach the
    // link intake.
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &app,
                     [&startup](const QStringList& handed) { startup.links().receiveLaunch(handed); });
    // The coroutine runs at once up to its first suspension; the event loop below carries it on.
    auto running = runAndReport(startup);
    return app.exec();
}
