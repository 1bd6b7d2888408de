#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvel {

enum class UpdatePackageKind { appImage, tarball };

// Where this program lives: its AppImage file, or the folder its tarball was
// unpacked into, and the program to start once it was replaced.
struct UpdateInstallTarget {
    UpdatePackageKind kind = UpdatePackageKind::tarball;
    QString path;
    QString relaunch;
};

// The install of a verified package on Linux. A detached helper waits for
// this process to end, replaces the AppImage (or the unpacked folder),
// starts the new version and writes its log beside the package; this
// process then ends. An installation under /usr or /opt belongs to the
// system's package manager: the release page opens instead.
class UpdateInstallHandoff final {
public:
    struct Platform {
        std::optional<UpdateInstallTarget> target;
        qint64 processId = 0;
        // Starts a program that outlives this process; false with the
        // system's error code when it could not be started.
        std::function<bool(const QString& program, const QStringList& arguments, const QString& logPath,
                           int& osError)>
            startDetached;
        std::function<void()> openReleasePage;
        // Ends the process at the latest after the given time, whatever the
        // clean-up does.
        std::function<void(std::chrono::milliseconds)> armExitWatchdog;
        std::function<QCoro::Task<>()> beforeExit;
        std::function<void(const QString& reason)> stampSessionEnded;
        // Ends the process; returns only where a test stands in for it.
        std::function<void()> hardKillSelf;
    };

    explicit UpdateInstallHandoff(Platform platform);

    // The running program's installation: the AppImage named by APPIMAGE,
    // else the folder of the executable.
    static std::optional<UpdateInstallTarget> currentTarget();
    static bool isSystemInstall(const QString& path);
    // By the file's first bytes: an ELF program or a script replaces an
    // AppImage; a gzip or xz archive is a tarball; anything else cannot start.
    static std::optional<UpdatePackageKind> packageKindOf(const QString& path);
    // The package path without its extension, then ".install.log".
    static QString installLogPath(const QString& packagePath);
    static QStringList helperArguments(qint64 processId, const UpdateInstallTarget& target, const QString& packagePath);

    bool opensReleasePageInstead() const;
    void openReleasePage() const;
    const std::optional<UpdateInstallTarget>& target() const { return m_platform.target; }

    // Starts the helper; throws UpdateDownloadError (state) with the code
    // "update_installer_launch_failed" when the package or the helper cannot
    // start. `osError` receives the system's code of a refused start.
    void launch(const QString& packagePath, int& osError) const;
    // Arms the watchdog, runs the clean-up within 3 s, stamps the session
    // and ends the process.
    QCoro::Task<> cleanupAndExit() const;

private:
    Platform m_platform;
};

// The platform of the running process: QProcess for the helper, the brand's
// release page, a watchdog thread and `_exit`.
UpdateInstallHandoff::Platform linuxUpdateInstallPlatform(std::function<QCoro::Task<>()> beforeExit,
                                                          std::function<void(const QString&)> stampSessionEnded,
                                                          std::function<void()> hardExit, QString releasePage);

} // namespace korvel
