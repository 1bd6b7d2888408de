#include "korvel_session.h"

#include "virtual_display.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace korvel::test {

namespace {

bool copyTree(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(QFileInfo(to).absolutePath());
    // cp keeps the modes: the runtime folder stays 0700 and the tools stay runnable.
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

QProcessEnvironment sessionEnvironment(const RoadHome& home, const VirtualDisplay& display,
                                       const QString& bus, const QString& catalog) {
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("KORVEL_TOOLS_CATALOG"), catalog);
    // The backend and the release server answer on a closed loopback port:
    // a road never reaches beyond this machine, and the app meets them
    // offline as a person without a network does.
    environment.insert(QStringLiteral("KORVEL_BACKEND_ORIGIN"), QStringLiteral("https://127.0.0.1:9"));
    environment.insert(QStringLiteral("KORVEL_RELEASE_SERVER"), QStringLiteral("https://127.0.0.1:9"));
    if (!bus.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    // A home's first start draws through the GL it finds, on this display
    // Mesa's software rasteriser, which by default starts a drawing thread
    // for each processor; with roads side by side those threads only
    // contend. One thread does: on 13 processors a road of fresh homes
    // took a fifth less processor time, and as long as before.
    if (!environment.contains(QStringLiteral("LP_NUM_THREADS")))
        environment.insert(QStringLiteral("LP_NUM_THREADS"), QStringLiteral("1"));
    // Chromium refuses to start its sandbox as root, as CI runs the roads;
    // the web profile starts when a resumed download asks it for cookies.
    if (::geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return environment;
}

} // namespace

int roadBound(int milliseconds) {
    bool ok = false;
    const double factor = qEnvironmentVariable("KORVEL_ROAD_TIME_FACTOR").toDouble(&ok);
    return ok && factor > 0 ? int(milliseconds * factor) : milliseconds;
}

RoadHome::RoadHome(QString root)
    : m_root(std::move(root)) {}

void RoadHome::reset() const {
    QDir(m_root).removeRecursively();
    for (const char* folder : {".local/share", ".config", ".cache", "Downloads"})
        QDir().mkpath(QDir(m_root).filePath(QString::fromLatin1(folder)));
    QDir().mkpath(runtime());
    QFile::setPermissions(runtime(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile dirs(QDir(m_root).filePath(QStringLiteral(".config/user-dirs.dirs")));
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
}

void RoadHome::restoreFrom(const QString& source) const {
    QVERIFY2(copyTree(source, m_root), qPrintable(source));
}

void RoadHome::saveTo(const QString& target) const {
    QVERIFY2(copyTree(m_root, target), qPrintable(target));
}

QString RoadHome::downloads() const {
    return QDir(m_root).filePath(QStringLiteral("Downloads"));
}
QString RoadHome::dataHome() const {
    return QDir(m_root).filePath(QStringLiteral(".local/share"));
}
QString RoadHome::runtime() const {
    return QDir(m_root).filePath(QStringLiteral("run"));
}

QString RoadHome::supportFolder() const {
    QDirIterator it(dataHome(), {QStringLiteral("preferences.json"), QStringLiteral("session.json")},
                    QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? QFileInfo(it.next()).absolutePath() : QString();
}

QString RoadHome::databaseFile() const {
    const QString support = supportFolder();
    if (support.isEmpty())
        return {};
    const QStringList files = QDir(support).entryList({QStringLiteral("*.db")}, QDir::Files);
    return files.isEmpty() ? QString() : QDir(support).filePath(files.first());
}

QStringList RoadHome::filesIn(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

QProcessEnvironment RoadHome::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing of the machine's own desktop session reaches the app.
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                             "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "KORVEL_TOOLS_CATALOG"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), m_root);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(m_root).filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(m_root).filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    environment.insert(QStringLiteral("XDG_DOWNLOAD_DIR"), downloads());
    // The programs the app starts hand their stderr to it, where a report
    // would be read as a tool's output and never reach the road's log. A
    // plain build ignores the variable.
    QDir().mkpath(reportsFolder());
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("log_path=") +
                           QDir(reportsFolder()).filePath(QStringLiteral("report")));
    return environment;
}

KorvelProcess::KorvelProcess(const RoadHome& home, const VirtualDisplay& display, QString busAddress,
                             QString catalog, QString log)
    : m_home(home)
    , m_display(display)
    , m_bus(std::move(busAddress))
    , m_catalog(std::move(catalog))
    , m_log(std::move(log))
    , m_program(qEnvironmentVariable("KORVEL_ROAD_APP")) {}

KorvelProcess::~KorvelProcess() {
    if (running()) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool KorvelProcess::startWithoutWindow(const QStringList& arguments) {
    QProcessEnvironment environment = sessionEnvironment(m_home, m_display, m_bus, m_catalog);
    environment.insert(m_extra);
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_home.root());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_log, QIODevice::Append);
    m_process.start(m_program, arguments);
    if (!m_process.waitForStarted())
        return false;
    m_pid = m_process.processId();
    m_window = 0;
    return true;
}

bool KorvelProcess::start(const QStringList& arguments) {
    if (!startWithoutWindow(arguments))
        return false;
    if (!QTest::qWaitFor([&] { return !running() || (m_window = m_display.mainWindowOf(m_pid)) != 0; },
                         roadBound(60000)) ||
        !m_window)
        return false;
    // A slow start maps the window before it takes its restored size; the
    // road goes on once its main window keeps one place and size. The window
    // keeps the size it chose; the test fixes where it is, so window
    // coordinates are screen coordinates plus a known offset.
    QRect chosen;
    QElapsedTimer steady;
    const bool settled = QTest::qWaitFor(
        [&] {
            // An app that died meanwhile (a kill point in its start) has no window to wait for.
            if (!running())
                return true;
            const qulonglong window = m_display.mainWindowOf(m_pid);
            const QRect now = m_display.geometry(window);
            if (window != m_window || now != chosen || now.isEmpty()) {
                m_window = window ? window : m_window;
                chosen = now;
                steady.start();
                return false;
            }
            return steady.elapsed() >= 300;
        },
        roadBound(10000));
    if (!running())
        return false;
    if (!settled)
        qWarning("the main window kept changing: %s", qPrintable(m_display.describeWindowsOf(m_pid)));
    const QRect placed(QPoint(0, 0), chosen.size());
    m_display.place(m_window, placed);
    if (!QTest::qWaitFor([&] { return m_display.geometry(m_window) == placed; }, roadBound(10000)))
        qWarning("the main window stayed at %d,%d %dx%d", chosen.x(), chosen.y(), chosen.width(),
                 chosen.height());
    m_frame = m_display.geometry(m_window);
    // Without a window manager the keyboard follows the pointer's window.
    m_display.xdotool({QStringLiteral("mousemove"), QString::number(m_frame.center().x()),
                       QString::number(m_frame.bottom() - 4)});
    return true;
}

bool KorvelProcess::resize(QSize size) {
    const QRect placed(m_frame.topLeft(), size);
    m_display.place(m_window, placed);
    const bool done = QTest::qWaitFor([&] { return m_display.geometry(m_window) == placed; }, roadBound(10000));
    m_frame = m_display.geometry(m_window);
    return done;
}

void KorvelProcess::signal(int number) const {
    if (m_pid > 0 && running())
        ::kill(pid_t(m_pid), number);
}

bool KorvelProcess::waitForExit(int ms) {
    return !running() || m_process.waitForFinished(ms);
}

QString KorvelProcess::logTail() const {
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return QString::fromUtf8(all.right(3000));
}

QString KorvelProcess::describeState() const {
    return describeProcessState(m_process);
}

QString describeProcessState(const QProcess& process) {
    if (process.state() != QProcess::NotRunning)
        return QStringLiteral("running");
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("ended by signal %1 (%2)")
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(::strsignal(process.exitCode())));
    return QStringLiteral("exited with code %1").arg(process.exitCode());
}

QString processStateOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return QStringLiteral("gone");
    // "pid (name) S ...": the name may hold blanks, so the state follows the last ')'.
    const QByteArray line = stat.readAll();
    return QString::fromLatin1(line.mid(line.lastIndexOf(')') + 2, 1));
}

int launchOnce(const RoadHome& home, const VirtualDisplay& display, const QString& busAddress,
               const QString& catalog, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(sessionEnvironment(home, display, busAddress, catalog));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(qEnvironmentVariable("KORVEL_ROAD_APP"), arguments);
    if (!process.waitForFinished(roadBound(60000))) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace korvel::test
