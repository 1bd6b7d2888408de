#include "core/platform/desktop/desktop_files.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace korvel {

namespace {

// Settles once, when the process ends or the grace time passes.
class LaunchWatch final : public QObject {
    Q_OBJECT
public:
    DesktopLaunchResult result;
    bool settled = false;
    std::unique_ptr<TimerSource::Handle> grace;
    void settle(DesktopLaunchResult outcome) {
        if (settled)
            return;
        settled = true;
        grace.reset();
        result = std::move(outcome);
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

std::shared_ptr<LaunchWatch> startLaunch(TimerSource& timers, const QString& program, const QStringList& arguments) {
    // The process outlives the launch when it is still running at the grace time.
    auto* process = new QProcess();
    auto watch = std::make_shared<LaunchWatch>();
    QObject::connect(process, &QProcess::finished, process, [process, watch](int code, QProcess::ExitStatus status) {
        DesktopLaunchResult outcome;
        outcome.exitCode = code;
        outcome.ok = status == QProcess::NormalExit && code == 0;
        outcome.errorOutput = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
        watch->settle(outcome);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, watch](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        DesktopLaunchResult outcome;
        outcome.errorOutput = process->errorString();
        watch->settle(outcome);
        process->deleteLater();
    });
    std::weak_ptr<LaunchWatch> weak = watch;
    watch->grace = timers.singleShot(LinuxDesktopFiles::graceTime, [weak] {
        if (const auto alive = weak.lock()) {
            DesktopLaunchResult outcome;
            outcome.ok = true;
            outcome.timedOut = true;
            alive->settle(outcome);
        }
    });
    process->start(program, arguments);
    return watch;
}

QCoro::Task<DesktopLaunchResult> runLauncher(std::shared_ptr<TimerSource> timers, QString program,
                                             QStringList arguments) {
    const std::shared_ptr<LaunchWatch> watch = startLaunch(*timers, program, arguments);
    if (!watch->settled)
        co_await qCoro(watch.get(), &LaunchWatch::done);
    co_return watch->result;
}

QCoro::Task<bool> callShowItems(QStringList uris) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call));
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_return !watcher->isError();
}

} // namespace

LinuxDesktopFiles::LinuxDesktopFiles(ShowItems showItems, Launch launch)
    : m_showItems(std::move(showItems))
    , m_launch(std::move(launch)) {}

std::shared_ptr<LinuxDesktopFiles> LinuxDesktopFiles::forSession(std::shared_ptr<TimerSource> timers) {
    return std::make_shared<LinuxDesktopFiles>(sessionBusShowItems(), processLauncher(std::move(timers)));
}

LinuxDesktopFiles::ShowItems LinuxDesktopFiles::sessionBusShowItems() { return &callShowItems; }

LinuxDesktopFiles::Launch LinuxDesktopFiles::processLauncher(std::shared_ptr<TimerSource> timers) {
    return [timers = std::move(timers)](QString program, QStringList arguments) {
        return runLauncher(timers, std::move(program), std::move(arguments));
    };
}

QCoro::Task<DesktopLaunchResult> LinuxDesktopFiles::reveal(QString path) {
    const QStringList uris{QUrl::fromLocalFile(path).toString()};
    auto shown = m_showItems(uris);
    const bool answered = co_await std::move(shown);
    if (answered) {
        DesktopLaunchResult result;
        result.ok = true;
        co_return result;
    }
    auto launched = m_launch(QStringLiteral("xdg-open"), QStringList{QFileInfo(path).absolutePath()});
    co_return co_await std::move(launched);
}

QCoro::Task<DesktopLaunchResult> LinuxDesktopFiles::open(QString target) {
    auto launched = m_launch(QStringLiteral("xdg-open"), QStringList{target});
    co_return co_await std::move(launched);
}

} // namespace korvel

#include "desktop_files.moc"
