#pragma once

#include "core/utils/async/lifetime.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

enum class UpdatePackageKind { appImage, tarball };

// Where this program lives: its AppImage file, or the folder its release
// tarball was unpacked into (bin/, libexec/<brand>/ with the program and its
// version record), and the program to start once it was replaced.
struct UpdateInstallTarget {
    UpdatePackageKind kind = UpdatePackageKind::tarball;
    QString path;
    QString relaunch;
};

// The system under the install: the helper's start, the release page and
// the end of this process.
class UpdateInstallSystem {
public:
    virtual ~UpdateInstallSystem() = default;

    // Starts a program that outlives this process; false with the system's
    // error code when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& logPath,
                               int& osError) = 0;
    virtual void openReleasePage() = 0;
    // Ends the process at the latest after the given time, whatever the
    // clean-up does.
    virtual void armExitWatchdog(std::chrono::milliseconds delay) = 0;
    // Ends the process; returns only where a test stands in for it.
    virtual void endProcess() = 0;
};

// What the application settles before its process ends for an install.
class UpdateExitSettling {
public:
    virtual ~UpdateExitSettling() = default;

    virtual QCoro::Task<> beforeExit() = 0;
    virtual void stampSessionEnded(const QString& reason) = 0;
};

// The install of a verified package on Linux. A tarball is unpacked and
// checked beside the installation first; then a detached helper waits for
// this process to end, swaps the AppImage (or the unpacked folder) in,
// starts the new version and writes its log beside the package; this
// process then ends. An installation under /usr or /opt belongs to the
// system's package manager, and a build folder to its developer: the
// release page opens instead.
class UpdateInstallHandoff final {
public:
    // The system and the settling are required; a missing one throws
    // std::invalid_argument naming it.
    struct Platform {
        std::optional<UpdateInstallTarget> target;
        qint64 processId = 0;
        std::shared_ptr<UpdateInstallSystem> system;
        std::shared_ptr<UpdateExitSettling> settling;
    };

    explicit UpdateInstallHandoff(Platform platform);

    // The running program's installation: the AppImage named by APPIMAGE,
    // else the release tarball's folder that holds the executable.
    static std::optional<UpdateInstallTarget> currentTarget();
    // The same for a given program and APPIMAGE value: a tarball
    // installation is a folder that holds only a release (bin/<program's
    // name>, libexec/<name>/ with the program beside its version record, and
    // the desktop's files under share/).
    static std::optional<UpdateInstallTarget> targetOf(const QString& program, const QString& appImage);
    static bool isSystemInstall(const QString& path);
    // By the file's first bytes: an ELF program or a script replaces an
    // AppImage; a gzip or xz archive is a tarball; anything else cannot start.
    static std::optional<UpdatePackageKind> packageKindOf(const QString& path);
    // The package path without its extension, then ".install.log".
    static QString installLogPath(const QString& packagePath);
    static QStringList helperArguments(qint64 processId, const UpdateInstallTarget& target, const QString& packagePath,
                                       const QString& payload);

    bool opensReleasePageInstead() const;
    void openReleasePage() const;
    const std::optional<UpdateInstallTarget>& target() const { return m_platform.target; }

    // What the helper puts in place: for a tarball, the folder it was
    // unpacked and checked into beside the installation (on a worker
    // thread); for an AppImage the package itself. Throws UpdateDownloadError
    // (state) "update_package_refused: <why>" for a package that must not be
    // installed; nothing of it is left then.
    QCoro::Task<QString> prepare(QString packagePath) const;
    // Starts the helper with the prepared payload; throws UpdateDownloadError
    // (state) with the code "update_installer_launch_failed" when the package
    // or the helper cannot start, and removes an unpacked payload then.
    // `osError` receives the system's code of a refused start.
    void launch(const QString& packagePath, const QString& payload, int& osError) const;
    // Arms the watchdog, runs the clean-up within 3 s, stamps the session
    // and ends the process.
    QCoro::Task<> cleanupAndExit() const;

private:
    Platform m_platform;
    LifetimeScope m_scope;
};

// The system of the running process: QProcess for the helper, the brand's
// release page, a watchdog thread and `hardExit`.
class LinuxUpdateInstallSystem final : public UpdateInstallSystem {
public:
    explicit LinuxUpdateInstallSystem(QString releasePage);

    bool startDetached(const QString& program, const QStringList& arguments, const QString& logPath,
                       int& osError) override;
    void openReleasePage() override;
    void armExitWatchdog(std::chrono::milliseconds delay) override;
    void endProcess() override;

private:
    QString m_releasePage;
};

// The running process's installation and id on its Linux system.
UpdateInstallHandoff::Platform linuxUpdateInstallPlatform(std::shared_ptr<UpdateExitSettling> settling,
                                                          QString releasePage);

} // namespace korvel
