/*
 * Replaces the running installation with a new version in three steps that must run in order.
 * prepare turns the package into a payload, launch passes that payload to a detached shell helper,
 * and cleanupAndExit ends this process, which is what the helper waits for before it swaps
 * anything. The target found by targetOf steers all of this: its kind must match the package, and
 * its path and relaunch program become helper arguments. A payload that is not the package itself
 * is a temporary folder, which launch deletes when it cannot start the helper and the script
 * otherwise moves or removes. System calls go through UpdateInstallSystem, whose Linux form is at
 * the end.
 */
#include "core/services/app_update/update_install_handoff.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/platform/hard_exit.h"
#include "core/services/app_update/update_state.h"
#include "core/services/app_update/update_tarball.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <unistd.h>

namespace korvel {
namespace {

// Waits for the process to end, swaps the payload in (the AppImage, or the
// tarball's unpacked folder beside the installation), removes the package
// and starts the new version. Everything it touches comes in as arguments;
// the text never changes.
const char* const kHelperScript = R"sh(
pid=$1 kind=$2 package=$3 payload=$4 target=$5 relaunch=$6
while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
echo "$(date -u +%Y-%m-%dT%H:%M:%SZ) process $pid ended; installing $package ($kind) into $target"
case "$kind" in
appimage)
  staged="$target.update-$$"
  if cp -f -- "$payload" "$staged" && chmod 0755 -- "$staged" && mv -f -- "$staged" "$target"; then :; else
    rm -f -- "$staged"; echo "replacing $target failed"; exit 1
  fi ;;
tarball)
  old="$target.old-$$"
  if mv -- "$target" "$old" && mv -- "$payload" "$target"; then rm -rf -- "$old"; else
    if [ -d "$old" ] && [ ! -e "$target" ]; then mv -- "$old" "$target"; fi
    rm -rf -- "$payload"; echo "replacing $target failed"; exit 1
  fi
  rmdir -- "$(dirname -- "$payload")" 2>/dev/null ;;
*) echo "unknown package kind $kind"; exit 1 ;;
esac
rm -f -- "$package"
echo "relaunching $relaunch"
"$relaunch" >/dev/null 2>&1 &
exit 0
)sh";

// The whole folder is swapped for the new release, so it must hold nothing
// else: a prefix such as ~/.local that also holds other programs and the
// person's data is never one.
bool holdsOnlyARelease(const QString& root, const QString& program, const QString& privateFolder)
{
    // Hidden and system entries are listed too, so a stray dot file is noticed. A missing folder
    // gives an empty list.
    const auto entries = [](const QString& path) {
        QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    const QStringList top = entries(root);
    const QStringList shared = entries(root + QStringLiteral("/share"));
    static const QStringList allowedTop{QStringLiteral("bin"), QStringLiteral("libexec"), QStringLiteral("share")};
    static const QStringList allowedShared{QStringLiteral("applications"), QStringLiteral("doc"), QStringLiteral("icons"),
                                           QStringLiteral("man"), QStringLiteral("metainfo")};
    const auto within = [](const QStringList& names, const QStringList& allowed) {
        return std::all_of(names.cbegin(), names.cend(), [&](const QString& name) { return allowed.contains(name); });
    };
    // The top level and share may lack allowed names, so a release without share passes. bin and
    // libexec must match exactly: one extra program in bin makes the answer false, and the folder
    // is then not offered for replacement.
    return within(top, allowedTop) && within(shared, allowedShared)
           && entries(root + QStringLiteral("/bin")) == QStringList{program}
           && entries(root + QStringLiteral("/libexec")) == QStringList{privateFolder};
}

// The one error for every failed launch; the cause, where the system gives one, travels separately
// in launch's osError.
[[noreturn]] void launchFailed()
{
    throw UpdateDownloadError(UpdateDownloadError::Kind::state, QStringLiteral("update_installer_launch_failed"));
}

} // namespace

UpdateInstallHandoff::UpdateInstallHandoff(Platform platform)
    : m_platform(std::move(platform))
{
    // The checks read m_platform because the parameter has been moved from. A missing target is
    // allowed and leads to the release page.
    requiredPort(m_platform.system, "UpdateInstallHandoff", "UpdateInstallSystem");
    requiredPort(m_platform.settling, "UpdateInstallHandoff", "UpdateExitSettling");
}

std::optional<UpdateInstallTarget> UpdateInstallHandoff::currentTarget()
{
    return targetOf(QCoreApplication::applicationFilePath(), qEnvironmentVariable("APPIMAGE"));
}

std::optional<UpdateInstallTarget> UpdateInstallHandoff::targetOf(const QString& program, const QString& appImage)
{
    // APPIMAGE wins over the program's own path, but a value that names no existing file is passed
    // over and the tarball check follows.
    if (!appImage.isEmpty() && QFileInfo(appImage).isFile()) {
        const QString path = QFileInfo(appImage).absoluteFilePath();
        return UpdateInstallTarget{UpdatePackageKind::appImage, path, path};
    }
    if (program.isEmpty())
        return std::nullopt;
    const QFileInfo info(program);
    const QDir folder = info.absoluteDir();
    // Two levels up from the program's folder: /home/u/app/libexec/x/prog lies in
    // /home/u/app/libexec/x, which gives /home/u/app as the root to be swapped.
    const QString root = QDir::cleanPath(folder.absoluteFilePath(QStringLiteral("../..")));
    // The version record and the libexec parent are checked before the folders are listed, so an
    // ordinary build folder drops out early.
    const bool released = folder.exists(QStringLiteral("version.json"))
                          && QFileInfo(folder.absolutePath()).dir().dirName() == QLatin1String("libexec")
                          && holdsOnlyARelease(root, info.fileName(), folder.dirName());
    if (!released)
        return std::nullopt;
    return UpdateInstallTarget{UpdatePackageKind::tarball, root, info.absoluteFilePath()};
}

bool UpdateInstallHandoff::isSystemInstall(const QString& path)
{
    // Links are resolved first, so a link in the home folder that leads to /opt counts as a system
    // install. A path that does not exist has no canonical form and is judged by its cleaned text.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString checked = canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
    // The closing slash keeps a folder such as /usrdata from matching.
    return checked.startsWith(QLatin1String("/usr/")) || checked.startsWith(QLatin1String("/opt/"));
}

std::optional<UpdatePackageKind> UpdateInstallHandoff::packageKindOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Six bytes cover the longest signature, the one for xz. A shorter file simply yields fewer
    // bytes and an empty one matches nothing.
    const QByteArray head = file.read(6);
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // escape.
    if (head.startsWith("\x7f" "ELF") || head.startsWith("#!"))
        return UpdatePackageKind::appImage;
    // The explicit length of 6 makes the closing zero byte part of the comparison; as a plain C
    // string it would end before it.
    if (head.startsWith("\x1f\x8b") || head.startsWith(QByteArray("\xfd" "7zXZ\0", 6)))
        return UpdatePackageKind::tarball;
    return std::nullopt;
}

QString UpdateInstallHandoff::installLogPath(const QString& packagePath)
{
    // A dot counts only after the last slash: /tmp/v1.2/package becomes
    // /tmp/v1.2/package.install.log and is not cut at the folder's dot.
    const qsizetype dot = packagePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = packagePath.lastIndexOf(QLatin1Char('/'));
    QString base = dot > slash ? packagePath.left(dot) : packagePath;
    // "x.tar.gz" logs to "x.install.log" too.
    if (base.endsWith(QLatin1String(".tar")))
        base.chop(4);
    return base + QStringLiteral(".install.log");
}

QStringList UpdateInstallHandoff::helperArguments(qint64 processId, const UpdateInstallTarget& target,
                                                  const QString& packagePath, const QString& payload)
{
    // After -c and the script, the shell takes the next argument as $0, so the process id is $1.
    // The order from there must match the script's first line. Paths travel as arguments and not
    // inside the script text, so spaces or quotes in them need no escaping.
    return {QStringLiteral("-c"),
            QString::fromUtf8(kHelperScript),
            QStringLiteral("korvel-update-helper"),
            QString::number(processId),
            target.kind == UpdatePackageKind::appImage ? QStringLiteral("appimage") : QStringLiteral("tarball"),
            packagePath,
            payload,
            target.path,
            target.relaunch};
}

// To be asked before prepare and launch, which test the target's presence and kind but not whether
// it is a system location.
bool UpdateInstallHandoff::opensReleasePageInstead() const
{
    return !m_platform.target || isSystemInstall(m_platform.target->path);
}

void UpdateInstallHandoff::openReleasePage() const
{
    m_platform.system->openReleasePage();
}

QCoro::Task<QString> UpdateInstallHandoff::prepare(QString packagePath) const
{
    // An AppImage is its own payload. A missing target or a package of the wrong kind also passes
    // through unchanged here and is refused by launch, which has nothing to delete as payload and
    // package are then the same path.
    if (!m_platform.target || m_platform.target->kind != UpdatePackageKind::tarball
        || packageKindOf(packagePath) != UpdatePackageKind::tarball)
        co_return packagePath;
    const UpdateInstallTarget target = *m_platform.target;
    // Beside the installation, so the helper's swap is a rename on one volume.
    const QFileInfo root(target.path);
    // For /home/u/app and process 4321 this is /home/u/.app.update-4321. The leading dot hides it,
    // and the process id tells the attempts of different runs apart.
    const QString staging = root.absoluteDir().filePath(QStringLiteral(".%1.update-%2")
                                                             .arg(root.fileName())
                                                             .arg(QCoreApplication::applicationPid()));
    // Relative to the root, for example libexec/x/prog, so that it can be looked up inside the
    // unpacked folder as well.
    const QString program = QDir(target.path).relativeFilePath(target.relaunch);
    // The worker answers the unpacked folder, or why the package was refused.
    const QString leftovers = QStringLiteral(".%1.update-*").arg(root.fileName());
    // The worker gets copies and no pointer to this object, since it may still be running when the
    // object is gone. Leftovers are matched for any process id and need the Hidden flag because
    // their names start with a dot.
    QFuture<std::pair<QString, QString>> unpacking =
        QtConcurrent::run([packagePath, staging, program, leftovers, parent = root.absolutePath()]()
                              -> std::pair<QString, QString> {
            // An unpack that a crash or a refused start left behind goes first.
            for (const QString& old : QDir(parent).entryList({leftovers}, QDir::Dirs | QDir::Hidden))
                QDir(QDir(parent).filePath(old)).removeRecursively();
            try {
                return {unpackReleaseTarball(packagePath, staging, program), QString()};
            } catch (const UpdatePackageRefused& refused) {
                return {QString(), refused.reason()};
            }
        });
    const auto [payload, refusal] = co_await std::move(unpacking);
    // An empty payload is the sign of a refusal; the second value then holds the reason for the
    // log and the error.
    if (payload.isEmpty()) {
        appLogger().warning(QStringLiteral("Update: package refused: ") + refusal);
        throw UpdateDownloadError(UpdateDownloadError::Kind::state,
                                  QStringLiteral("update_package_refused: ") + refusal);
    }
    co_return payload;
}

void UpdateInstallHandoff::launch(const QString& packagePath, const QString& payload, int& osError) const
{
    // Cleared first, so a launch that fails for want of a target reports 0 and not an old code.
    osError = 0;
    // Deletes the folder that holds the payload, with everything in it:
    // /home/u/.app.update-4321/app takes .app.update-4321 along. An unpacked payload must
    // therefore lie directly inside its own staging folder. A payload equal to the package is left
    // alone.
    const auto discardPayload = [&] {
        if (payload != packagePath)
            QDir(QFileInfo(payload).absolutePath()).removeRecursively();
    };
    if (!m_platform.target) {
        discardPayload();
        launchFailed();
    }
    // The file is read again here, so a package that has disappeared or changed kind since prepare
    // is refused. Giving an AppImage to a tarball installation ends here with ENOEXEC.
    const auto kind = packageKindOf(packagePath);
    if (!kind || *kind != m_platform.target->kind) {
        discardPayload();
        osError = ENOEXEC;
        launchFailed();
    }
    // Success means that the shell has started, not that the update is in place: the helper waits
    // for processId to end, and its later errors go to the log. From here on the payload belongs
    // to the helper.
    if (!m_platform.system->startDetached(
            QStringLiteral("/bin/sh"),
            helperArguments(m_platform.processId, *m_platform.target, packagePath, payload),
            installLogPath(packagePath), osError)) {
        discardPayload();
        launchFailed();
    }
}

QCoro::Task<> UpdateInstallHandoff::cleanupAndExit() const
{
    const Lifetime life(m_scope);
    try {
        // Armed before anything that can hang. Its 5 s leave room for the 3 s clean-up limit, and
        // a failure to arm it does not stop the exit.
        m_platform.system->armExitWatchdog(std::chrono::milliseconds(5000));
    } catch (...) {
        appLogger().warning(QStringLiteral("Exit watchdog could not be armed: ") + errorText(std::current_exception()));
    }
    // The clean-up gets 3 s; a hung one is left behind.
    auto done = std::make_shared<bool>(false);
    // A clean-up that overruns its limit may go on after this function has moved on, so it holds
    // its own shared references to the step and the flag.
    auto settling = m_platform.settling;
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(3000);
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // while the closure is gone once this statement ends. The task is watched through the flag and
    // not awaited, as awaiting it would remove the time limit.
    auto running = [](std::shared_ptr<UpdateExitSettling> step,
                      std::shared_ptr<bool> finished) -> QCoro::Task<> {
        try {
            auto stepping = step->beforeExit();
            co_await std::move(stepping);
        } catch (...) {
            appLogger().warning(QStringLiteral("Pre-exit cleanup error (proceeding with exit): ") +
                                errorText(std::current_exception()));
        }
        *finished = true;
    }(settling, done);
    // Each 20 ms tick gives control back to the event loop, which the clean-up may need to make
    // progress. A clean-up that finishes or throws sets the flag and ends the wait at the next
    // tick.
    while (!*done && limit.isActive()) {
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(20);
        co_await tick;
    }
    // The object may have been destroyed during the ticks, so this check comes before members are
    // used again. The session is then not stamped here.
    if (!life)
        co_return;
    if (!*done)
        appLogger().warning(
            QStringLiteral("Pre-exit cleanup error (proceeding with exit): timed out after 3 s"));
    appLogger().warning(QStringLiteral("Update: cleanup done, terminating"));
    // Must precede endProcess, after which nothing more runs in the real system. A clean-up that
    // timed out is stamped as well.
    m_platform.settling->stampSessionEnded(QStringLiteral("update"));
    m_platform.system->endProcess();
}

LinuxUpdateInstallSystem::LinuxUpdateInstallSystem(QString releasePage)
    : m_releasePage(std::move(releasePage)) {}

bool LinuxUpdateInstallSystem::startDetached(const QString& program, const QStringList& arguments,
                                             const QString& logPath, int& osError) {
    // The member form of startDetached is used because it honours the redirections set here.
    // Output is appended, so the log of an earlier attempt survives, and input comes from the null
    // device.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(logPath, QIODevice::Append);
    process.setStandardErrorFile(logPath, QIODevice::Append);
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    // Falls back to ENOENT when errno is 0, so a failed start always carries a code.
    osError = errno ? errno : ENOENT;
    return false;
}

void LinuxUpdateInstallSystem::openReleasePage() {
    QDesktopServices::openUrl(QUrl(m_releasePage));
}

void LinuxUpdateInstallSystem::armExitWatchdog(std::chrono::milliseconds delay) {
    // A thread of its own keeps counting even when the event loop is blocked. It copies the delay
    // and does not touch this object, and once detached it cannot be called off. _exit skips
    // destructors and exit handlers, which could hang too.
    std::thread([delay] {
        std::this_thread::sleep_for(delay);
        appLogger().warning(QStringLiteral("Exit: the update hand-off's watchdog ends the app"));
        ::_exit(0);
    }).detach();
}

void LinuxUpdateInstallSystem::endProcess() {
    hardExit(0);
}

UpdateInstallHandoff::Platform linuxUpdateInstallPlatform(std::shared_ptr<UpdateExitSettling> settling,
                                                          QString releasePage) {
    UpdateInstallHandoff::Platform platform;
    // The target is determined once, here, and needs the QCoreApplication to exist already. The
    // process id below must be the app's own, as the helper waits for exactly that process.
    platform.target = UpdateInstallHandoff::currentTarget();
    platform.processId = QCoreApplication::applicationPid();
    platform.system = std::make_shared<LinuxUpdateInstallSystem>(std::move(releasePage));
    platform.settling = std::move(settling);
    return platform;
}

} // namespace korvel
