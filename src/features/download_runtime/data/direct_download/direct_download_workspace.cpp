/*
 * Gives each direct download a folder of its own inside the save folder and publishes the finished
 * file from there under a free name. open prepares the folder and the transfer path, promote
 * publishes the file, and markPromoted then leaves a marker that promotedFilename can read back
 * later. partialBytes and isOwnWorkspace need only a workspace path, and rely on the same naming
 * rules that open uses.
 */
#include "features/download_runtime/data/direct_download/direct_download_workspace.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace korvel {

namespace {

QString lastSegment(const QString& path)
{
    // cleanPath drops a trailing slash, so "a/b/" gives "b"; fileName alone would give an empty
    // name.
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

QString stemOf(const QString& base)
{
    const QString extension = lastExtension(base);
    return base.left(base.size() - extension.size());
}

bool entryExists(const QString& path)
{
    // lstat does not follow links, so a link whose target is gone still counts as occupying the
    // name.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// mkdtemp fills in the six X characters in place and creates the folder in the same step, so two
// downloads with the same id get different folders. It creates no parents, so the save folder must
// exist beforehand.
QString createUniqueDirectory(const QString& saveDirectory, qint64 downloadId)
{
    const QString prefix = DirectDownloadWorkspace::kDirectoryPrefix + QString::number(downloadId) + QLatin1Char('-');
    QByteArray pattern = QFile::encodeName(QDir(saveDirectory).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        throw FileSystemException(QStringLiteral("Could not create the download workspace"), saveDirectory,
                                  osErrorFromErrno(QStringLiteral("mkdtemp"), errno));
    return QFile::decodeName(pattern);
}

void makePath(const QString& path)
{
    // mkpath also succeeds when the folder is already there. It reports no cause on failure, so a
    // fixed error code stands in.
    if (!QDir().mkpath(path))
        throw FileSystemException(QStringLiteral("Could not create the folder"), path,
                                  OsError{QStringLiteral("mkpath"), kErrorAccessDenied});
}

} // namespace

QString lastExtension(const QString& filename)
{
    const QString base = lastSegment(filename);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // A dot at the start marks a hidden file, not an extension: "clip.mp4" gives ".mp4", while
    // ".hidden" and "clip" give nothing.
    return dot <= 0 ? QString() : base.mid(dot);
}

// Depends on the extension alone, so partialBytes can rebuild the name from a filename with the
// same extension.
QString DirectDownloadWorkspace::transferName(const QString& filename)
{
    return QStringLiteral("transfer") + lastExtension(filename);
}

QCoro::Task<DirectDownloadWorkspace> DirectDownloadWorkspace::open(bool reusePartial, qint64 downloadId, QString filename,
                                                                   std::optional<QString> existingPath, QString saveDirectory)
{
    // Captures copies, because the work runs on a worker and must not depend on the caller's
    // variables.
    auto work = [=]() {
        const QString saveFolder = QFileInfo(saveDirectory).absoluteFilePath();
        makePath(saveFolder);
        const bool hasExisting = existingPath && !existingPath->isEmpty();
        DirectDownloadWorkspace workspace;
        workspace.directory = hasExisting ? *existingPath : createUniqueDirectory(saveFolder, downloadId);
        // An existing workspace may have been deleted since it was recorded, so it is created
        // again if needed.
        makePath(workspace.directory);
        workspace.transferFile = QDir(workspace.directory).filePath(transferName(filename));
        const QString finalPath = QDir(saveFolder).filePath(filename);
        // A partial file in the save folder is copied only into a new workspace; an existing one
        // keeps what it already holds. The file in the save folder stays in place.
        if (reusePartial && !hasExisting && QFileInfo(finalPath).isFile()) {
            // QFile::copy does not overwrite, so the target name has to be free.
            QFile::remove(workspace.transferFile);
            if (!QFile::copy(finalPath, workspace.transferFile))
                throw FileSystemException(QStringLiteral("Could not reuse the partial file"), finalPath,
                                          OsError{QStringLiteral("copy"), kErrorAccessDenied});
        }
        return workspace;
    };
    co_return co_await runOnWorker(std::move(work));
}

QCoro::Task<QString> DirectDownloadWorkspace::promote(QString saveDirectory, QString filename) const
{
    const QFileInfo transfer(transferFile);
    if (!transfer.isFile() || transfer.size() <= 0)
        throw FileSystemException(QStringLiteral("Direct output is missing or empty"), transferFile,
                                  OsError{QStringLiteral("stat"), kErrorFileNotFound});
    // Folders inside filename are dropped; the file goes directly into saveDirectory.
    const QString base = lastSegment(filename);
    const QString stem = stemOf(base);
    const QString extension = lastExtension(base);
    const QDir folder(saveDirectory);
    // The plain name is tried first, then "clip (1).mp4", "clip (2).mp4" and so on, up to and
    // including kMaxAlternativeNames.
    for (int i = 0; i <= kMaxAlternativeNames; ++i) {
        const QString candidate = i == 0 ? base : stem + QStringLiteral(" (%1)").arg(i) + extension;
        const QString target = folder.filePath(candidate);
        // Publishing is tried before looking whether the name exists. A check made beforehand
        // could be outdated by the time the file is published.
        auto publish = publishFileWithoutReplacement(transferFile, target);
        const Caught<void> published = co_await caught(std::move(publish));
        // A name another file took is passed over; any other failure ends the promotion.
        const bool taken = errorIs<FileSystemException>(published.exceptionOrNull()) && entryExists(target);
        if (published.isFailure() && !taken)
            std::rethrow_exception(published.exceptionOrNull());
        if (!taken) {
            // A marker from an earlier promotion could name another file. For the same reason
            // markPromoted has to come after promote, or its marker would be removed here.
            clearPromotedMarker();
            co_return target;
        }
    }
    throw FileSystemException(QStringLiteral("No available download filename"), saveDirectory,
                              OsError{QStringLiteral("rename"), kErrorFileExists});
}

QCoro::Task<> DirectDownloadWorkspace::markPromoted(QString publishedFile) const
{
    const QString marker = QDir(directory).filePath(kPromotedMarker);
    // The marker stores the bare name, so a reader has to combine it with the save folder.
    const QByteArray name = lastSegment(publishedFile).toUtf8();
    auto work = [marker, name]() { writeFileDurably(marker, name); };
    co_await runOnWorker(std::move(work));
}

void DirectDownloadWorkspace::clearPromotedMarker() const
{
    QFile::remove(QDir(directory).filePath(kPromotedMarker));
}

// None covers a marker that is missing, cannot be opened or is empty.
QCoro::Task<std::optional<QString>> DirectDownloadWorkspace::promotedFilename(QString workspacePath)
{
    auto work = [workspacePath]() -> std::optional<QString> {
        QFile marker(QDir(workspacePath).filePath(kPromotedMarker));
        if (!marker.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QString name = QString::fromUtf8(marker.readAll());
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    };
    co_return co_await runOnWorker(std::move(work));
}

// None means the workspace folder does not exist; 0 means it exists but holds no transfer data.
QCoro::Task<std::optional<qint64>> DirectDownloadWorkspace::partialBytes(QString filename, QString workspacePath)
{
    auto work = [filename, workspacePath]() -> std::optional<qint64> {
        const QDir folder(workspacePath);
        if (!QFileInfo(workspacePath).isDir())
            return std::nullopt;
        const QString transfer = transferName(filename);
        // Escaping makes the dot of the extension literal. For "transfer.mp4" the file itself and
        // "transfer.mp4.part0" are counted, while "transfer.mp4.part0.tmp" is not.
        const QRegularExpression segment(QStringLiteral("^") + QRegularExpression::escape(transfer)
                                         + QStringLiteral("\\.part[0-9]+$"));
        qint64 total = 0;
        const auto entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo& entry : entries) {
            if (entry.isSymLink() || !entry.isFile())
                continue;
            if (entry.fileName() == transfer || segment.match(entry.fileName()).hasMatch())
                total += entry.size();
        }
        return total;
    };
    co_return co_await runOnWorker(std::move(work));
}

// Judges by the paths alone: the folder name must carry this download's prefix and its parent must
// be the save folder itself. An empty path is refused, since it would otherwise resolve to the
// current directory.
bool DirectDownloadWorkspace::isOwnWorkspace(qint64 downloadId, const QString& saveDirectory, const QString& workspacePath)
{
    if (workspacePath.isEmpty() || saveDirectory.isEmpty())
        return false;
    const QString workspace = QDir::cleanPath(QFileInfo(workspacePath).absoluteFilePath());
    // The closing "-" keeps download 4 from claiming a folder of download 42.
    const QString prefix = kDirectoryPrefix + QString::number(downloadId) + QLatin1Char('-');
    if (!QFileInfo(workspace).fileName().startsWith(prefix))
        return false;
    return QFileInfo(workspace).absolutePath() == QDir::cleanPath(QFileInfo(saveDirectory).absoluteFilePath());
}

} // namespace korvel
