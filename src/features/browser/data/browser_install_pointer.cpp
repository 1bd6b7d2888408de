#include "features/browser/data/browser_install_pointer.h"

#include "core/utils/bounded_json.h"
#include "features/browser/domain/browser_artifact_manifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <fcntl.h>
#include <unistd.h>

namespace korvel::browser {

namespace {
constexpr JsonLimits kPointerLimits{1 << 20, 16};

bool liesInside(const QString& path, const QString& folder) {
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    return !canonicalFolder.isEmpty() && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

std::optional<qint64> optionalSequence(const Json& object, const char* member) {
    const auto it = object.find(member);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

std::optional<QString> pointerText(const Json& object, const char* member) {
    const auto it = object.find(member);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void writeDurably(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
    const bool written =
        ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        QFile::remove(path);
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}
} // namespace

QString releaseDirectoryName(const QString& version, std::optional<qint64> releaseSequence) {
    return releaseSequence ? version + QStringLiteral("-r") + QString::number(*releaseSequence) : version;
}

QString releaseExecutable(const QString& root, const QString& directory) {
    return root + QStringLiteral("/versions/") + directory + QLatin1Char('/') +
           QLatin1String(kBrowserExecutableName);
}

std::optional<InstalledBrowser> readCurrentInstallation(const QString& root) {
    QFile file(root + QStringLiteral("/current.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const JsonReading pointer = readBoundedJson(file.read(kPointerLimits.maxBytes + 1), kPointerLimits);
    if (!pointer || !pointer.value.is_object())
        return std::nullopt;
    const Json& object = pointer.value;
    const std::optional<QString> version = pointerText(object, "version");
    if (!version || !isReleaseVersion(*version))
        return std::nullopt;
    const auto sequence = object.find("releaseSequence");
    const bool sequenceAbsent = sequence == object.end() || sequence->is_null();
    if (!sequenceAbsent && !isJsonIntegerIn(*sequence, 1, kMaxReleaseSequence))
        return std::nullopt;
    const std::optional<qint64> releaseSequence =
        sequenceAbsent ? std::nullopt : std::optional<qint64>(sequence->get<qint64>());
    const auto schema = object.find("schemaVersion");
    if (schema == object.end() || (*schema != 2 && *schema != 3))
        return std::nullopt;
    const bool current = *schema == 3;
    const std::optional<QString> directory = pointerText(object, current ? "directory" : "version");
    if (!directory || (current && *directory != releaseDirectoryName(*version, releaseSequence)))
        return std::nullopt;
    const QString executable = releaseExecutable(root, *directory);
    if (!QFileInfo(executable).isFile() || !liesInside(executable, root))
        return std::nullopt;
    return InstalledBrowser{*version,
                            releaseSequence,
                            *directory,
                            QFileInfo(executable).absoluteFilePath(),
                            pointerText(object, "previousVersion"),
                            optionalSequence(object, "previousReleaseSequence"),
                            pointerText(object, current ? "previousDirectory" : "previousVersion")};
}

std::optional<InstalledBrowser> resolvePreviousInstallation(const QString& root,
                                                            const InstalledBrowser& installed) {
    if (!installed.previousVersion || !installed.previousDirectory ||
        !isReleaseVersion(*installed.previousVersion))
        return std::nullopt;
    const QString& directory = *installed.previousDirectory;
    if (directory != *installed.previousVersion &&
        directory != releaseDirectoryName(*installed.previousVersion, installed.previousReleaseSequence))
        return std::nullopt;
    const QString executable = releaseExecutable(root, directory);
    if (!QFileInfo(executable).isFile() || !liesInside(executable, root))
        return std::nullopt;
    return InstalledBrowser{*installed.previousVersion,
                            installed.previousReleaseSequence,
                            directory,
                            QFileInfo(executable).absoluteFilePath(),
                            {},
                            {},
                            {}};
}

void writeCurrentPointer(const QString& root, const InstalledBrowser& release,
                         const std::optional<InstalledBrowser>& previous) {
    Json pointer{
        {"schemaVersion", 3},
        {"version", release.version.toStdString()},
        {"releaseSequence", release.releaseSequence ? Json(*release.releaseSequence) : Json(nullptr)},
        {"directory", release.directory.toStdString()}};
    if (previous) {
        pointer["previousVersion"] = previous->version.toStdString();
        if (previous->releaseSequence)
            pointer["previousReleaseSequence"] = *previous->releaseSequence;
        pointer["previousDirectory"] = previous->directory.toStdString();
    }
    const QString target = root + QStringLiteral("/current.json");
    const QString temporary = target + QLatin1Char('.') +
                              QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".tmp");
    const QString backup = target + QStringLiteral(".bak");
    writeDurably(temporary, QByteArray::fromStdString(pointer.dump()));
    QFile::remove(backup);
    if (QFile::exists(target) && !QFile::rename(target, backup)) {
        QFile::remove(temporary);
        throw std::runtime_error("cannot move the release pointer aside");
    }
    if (!QFile::rename(temporary, target)) {
        if (!QFile::exists(target) && QFile::exists(backup))
            QFile::rename(backup, target);
        QFile::remove(temporary);
        throw std::runtime_error("cannot write the release pointer");
    }
    QFile::remove(backup);
}

void removeObsoleteVersions(const QString& root, const QStringList& keep) {
    const QString versions = root + QStringLiteral("/versions");
    const QDir folder(versions);
    if (!folder.exists())
        return;
    const auto entries = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                                              QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || keep.contains(entry.fileName()) ||
            !liesInside(entry.absoluteFilePath(), versions))
            continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

} // namespace korvel::browser
