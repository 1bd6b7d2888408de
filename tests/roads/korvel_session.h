#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

namespace korvel::test {

class VirtualDisplay;

// Bounds of the roads in milliseconds, stretched by KORVEL_ROAD_TIME_FACTOR
// for slower builds (a sanitized app starts several times slower).
int roadBound(int milliseconds);

// The person's home: the XDG folders Korvel reads, a download folder named
// in user-dirs.dirs, and a private runtime folder.
class RoadHome final {
public:
    explicit RoadHome(QString root);
    // Empties the home and lays out its folders again.
    void reset() const;
    // The home as `source` left it (a home that Korvel ran in before).
    void restoreFrom(const QString& source) const;
    void saveTo(const QString& target) const;

    const QString& root() const { return m_root; }
    QString downloads() const;
    QString dataHome() const;
    QString runtime() const;
    // Korvel's own folder under the data home, once it made one.
    QString supportFolder() const;
    // Its database file, once it made one.
    QString databaseFile() const;
    // Every file below `folder`, hidden ones and leftovers of a transfer included.
    static QStringList filesIn(const QString& folder);
    // Where the sanitized programs of the session write their AddressSanitizer
    // and LeakSanitizer reports, one file a process; outside the home, so a
    // reset or a restored home keeps them until the road has read them.
    QString reportsFolder() const { return m_root + QStringLiteral("-reports"); }
    QProcessEnvironment environment() const;

private:
    QString m_root;
};

// The built application in a child process, as the desktop starts it.
class KorvelProcess final {
public:
    KorvelProcess(const RoadHome& home, const VirtualDisplay& display, QString busAddress, QString catalog,
                  QString log);
    ~KorvelProcess();
    KorvelProcess(const KorvelProcess&) = delete;
    KorvelProcess& operator=(const KorvelProcess&) = delete;

    // Another program than the one CMake built (an installed release, say),
    // and variables added to the session's environment.
    void setProgram(QString program) { m_program = std::move(program); }
    void setEnvironment(const QString& name, const QString& value) { m_extra.insert(name, value); }

    // The program CMake built (KORVEL_ROAD_APP), its arguments, and waits
    // for its main window, which it places and focuses; false when no window
    // came within the bound.
    bool start(const QStringList& arguments = {});
    // The same start as the desktop's login makes it: no window is waited for.
    bool startWithoutWindow(const QStringList& arguments);
    QString program() const { return m_program; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    qint64 pid() const { return m_pid; }
    qulonglong window() const { return m_window; }
    // Where the main window is on the screen.
    QRect frame() const { return m_frame; }
    // Gives the main window `size`, as a person widening it; false when it
    // kept another within the bound.
    bool resize(QSize size);
    // A point of the window, in window coordinates, on the screen.
    QPoint at(int x, int y) const { return m_frame.topLeft() + QPoint(x, y); }
    void signal(int number) const;
    // Waits for the process to end within `ms`; false when it did not.
    bool waitForExit(int ms);
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    // "running", or how it ended: its exit code or the signal that ended it.
    QString describeState() const;
    // The tail of what the process printed, for failure messages.
    QString logTail() const;

private:
    const RoadHome& m_home;
    const VirtualDisplay& m_display;
    QString m_bus;
    QString m_catalog;
    QString m_log;
    QString m_program;
    QProcessEnvironment m_extra;
    QProcess m_process;
    qint64 m_pid = 0;
    qulonglong m_window = 0;
    QRect m_frame;
};

// The scheduling state /proc shows for `pid` ("S", "T" for stopped, ...),
// or "gone", for failure messages.
QString processStateOf(qint64 pid);
// How a started process stands, for failure messages: "running", "exited
// with code N" or "ended by signal N (name)".
QString describeProcessState(const QProcess& process);

// A second launch of the program (a link opened on the desktop): it hands
// its arguments to the running one and ends. Its exit code, or -1 when it
// did not end within the bound.
int launchOnce(const RoadHome& home, const VirtualDisplay& display, const QString& busAddress,
               const QString& catalog, const QStringList& arguments);

} // namespace korvel::test
