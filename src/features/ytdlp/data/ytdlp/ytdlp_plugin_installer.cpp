#include "features/ytdlp/data/ytdlp/ytdlp_plugin_installer.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "features/ytdlp/data/ytdlp/ytdlp_plugin_packages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

// One install at a time in the process; runs share the installed files.
std::mutex& installMutex() {
    static std::mutex mutex;
    return mutex;
}

[[noreturn]] void failInstalling(const QString& what) {
    throw YtDlpException(YtDlpErrorType::unknown,
                         QStringLiteral("The yt-dlp plug-in could not be installed: ") + what);
}

// A real folder of ours, made 0700 when missing.
void ensurePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        failInstalling(path + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) +
                       QLatin1Char(')'));
    }
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        failInstalling(path + QStringLiteral(" is not a folder of this user"));
    }
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the folder holds exactly the package's files, no link among them.
bool matches(const QString& folder, const YtDlpPluginPackage& package) {
    if (QFileInfo(folder).isSymLink() || !QFileInfo(folder).isDir()) {
        return false;
    }
    QSet<QString> expected;
    for (const auto& [name, content] : package.files) {
        const QString path = QDir(folder).filePath(name);
        const QFileInfo file(path);
        if (file.isSymLink() || !file.isFile() || file.size() != content.size() ||
            contentOf(path) != content) {
            return false;
        }
        expected.insert(name);
    }
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString name = QDir(folder).relativeFilePath(entry.filePath());
        if (entry.isSymLink() || (!entry.isDir() && !expected.contains(name))) {
            return false;
        }
    }
    return true;
}

void writePackage(const QString& folder, const YtDlpPluginPackage& package) {
    ensurePrivateFolder(folder);
    for (const auto& [name, content] : package.files) {
        const QString path = QDir(folder).filePath(name);
        QString parent = QFileInfo(path).path();
        QStringList missing;
        while (parent != folder) {
            missing.prepend(parent);
            parent = QFileInfo(parent).path();
        }
        for (const QString& sub : missing) {
            ensurePrivateFolder(sub);
        }
        writeFileDurably(path, content, DurableWriteOptions{0600, false, std::nullopt});
    }
}

} // namespace

YtDlpPluginInstaller::YtDlpPluginInstaller(QString toolsFolder)
    : m_toolsFolder(std::move(toolsFolder)) {}

QCoro::Task<QString> YtDlpPluginInstaller::ensureInstalled(const YtDlpPluginPackage& package) const {
    auto work = [installer = *this, package] { return installer.install(package); };
    co_return co_await runOnWorker(std::move(work));
}

QString YtDlpPluginInstaller::install(const YtDlpPluginPackage& package) const {
    const std::lock_guard lock(installMutex());
    const QString root = QDir(m_toolsFolder).filePath(QString::fromLatin1(kPluginsFolder));
    ensurePrivateFolder(m_toolsFolder);
    ensurePrivateFolder(root);
    const QString target = QDir(root).filePath(package.name);
    if (matches(target, package)) {
        return target;
    }
    const QString unique = QUuid::createUuid().toString(QUuid::Id128);
    const QString staging = QDir(root).filePath(QLatin1Char('.') + package.name + QLatin1Char('-') + unique);
    const QString retired = staging + QStringLiteral("-old");
    try {
        writePackage(staging, package);
    } catch (const FileSystemException& error) {
        QDir(staging).removeRecursively();
        failInstalling(QString::fromUtf8(error.what()));
    } catch (...) {
        QDir(staging).removeRecursively();
        throw;
    }
    const QByteArray targetPath = QFile::encodeName(target);
    // A link in the package's place is moved aside like a folder, never followed.
    const bool present = QFileInfo(target).exists() || QFileInfo(target).isSymLink();
    if (present && ::rename(targetPath.constData(), QFile::encodeName(retired).constData()) != 0) {
        QDir(staging).removeRecursively();
        failInstalling(target + QStringLiteral(" could not be replaced"));
    }
    if (::rename(QFile::encodeName(staging).constData(), targetPath.constData()) != 0) {
        QDir(staging).removeRecursively();
        failInstalling(target + QStringLiteral(" could not be put in place"));
    }
    if (present) {
        if (QFileInfo(retired).isSymLink()) {
            QFile::remove(retired);
        } else {
            QDir(retired).removeRecursively();
        }
    }
    return target;
}

} // namespace korvel
