/*
 * Puts a finished file into the save folder under a name nothing there holds yet. Publishing first
 * tries to clone or link the source, and falls back to a staged copy that is written and flushed
 * on a worker. One loop tries name after name and keeps the staged copy between rounds, so the
 * bytes are copied at most once. When publishing fails or the names run out, the staged copy is
 * removed before SaveFolderPublicationException is thrown.
 */
#include "features/media_output/data/save_folder_publisher.h"

#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/files/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace korvel {

namespace {
// Bounds the naming loop, so a folder where names keep being taken ends in an exception and not in
// an endless search.
constexpr int kPublicationNameAttempts = 50;

bool isNameCollision(const FileSystemException& error) {
    return error.osError().code == kErrorFileExists || error.osError().code == kErrorAlreadyExists;
}

// A copy of the source under a hidden name inside the save folder, on a worker.
QCoro::Task<QString> stageCopyInSaveFolder(QString source, QString saveFolder) {
    auto copy = [source, saveFolder] {
        const QString staging =
            QDir(saveFolder)
                .filePath(QStringLiteral(".korvel-publish-") + QUuid::createUuid().toString(QUuid::Id128) +
                          QStringLiteral(".part"));
        const QString failed = QStringLiteral("Could not copy the download into the save folder");
        QFile input(source);
        QFile output(staging);
        // The input is opened first, so an unreadable source leaves no staging file behind.
        // NewOnly refuses a staging name that already exists.
        if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            throw SaveFolderPublicationException(failed);
        }
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        while (true) {
            const qint64 n = input.read(buffer.data(), buffer.size());
            if (n == 0) {
                break;
            }
            // A short write counts as a failure too. The error is read before close, which can
            // reset it; a failed read leaves the output without an error, so it is not reported as
            // a full disk.
            if (n < 0 || output.write(buffer.constData(), n) != n) {
                const bool full = output.error() == QFileDevice::ResourceError;
                output.close();
                QFile::remove(staging);
                throw SaveFolderPublicationException(failed, full);
            }
        }
        // The copy must be on disk before its name is: a power cut after the
        // rename would otherwise leave an empty or torn file under the name.
        if (!output.flush() || ::fsync(output.handle()) != 0) {
            output.close();
            QFile::remove(staging);
            throw SaveFolderPublicationException(failed, true);
        }
        // From here the caller owns the staging file and has to publish or remove it.
        return staging;
    };
    co_return co_await runOnWorker(std::move(copy));
}

// Flushes the folder so a name just given to a file survives a power cut.
QCoro::Task<> syncSaveFolder(QString folder) {
    auto sync = [folder] {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Best effort: the file already has its name, so a folder that cannot be opened or flushed
        // does not fail the publication.
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    };
    co_await runOnWorker(std::move(sync));
}
} // namespace

// The text for what() is built from m_message, as the parameter has been moved from by then. It is
// stored because what() hands out a pointer into it.
SaveFolderPublicationException::SaveFolderPublicationException(QString message, bool diskFull)
    : m_message(std::move(message))
    , m_diskFull(diskFull)
    , m_what(m_message.toStdString()) {}

bool isInsideFolder(const QString& path, const QString& folder) {
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // A path that does not exist resolves to an empty string and counts as outside. The added
    // slash keeps /work/job2/a.mp4 from passing as inside /work/job.
    return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

void ensureInsideWorkspace(const QString& output, const QString& workspace) {
    if (!isInsideFolder(output, workspace)) {
        throw SaveFolderPublicationException(QStringLiteral("The packaged output is outside its workspace"));
    }
}

QCoro::Task<QString> publishIntoSaveFolder(QString source, QString saveFolder,
                                           std::optional<QString> wanted) {
    QDir().mkpath(saveFolder);
    const QString wantedName = wanted.value_or(QFileInfo(source).fileName());
    QString name = wantedName;
    std::optional<QString> staging;
    if (isCloudSyncedDirectory(saveFolder)) {
        auto copying = stageCopyInSaveFolder(source, saveFolder);
        staging = co_await std::move(copying);
    }
    for (int attempt = 0; attempt < kPublicationNameAttempts; ++attempt) {
        const QString target = QDir(saveFolder).filePath(name);
        std::optional<QString> failure;
        try {
            // A false answer from the link attempt leads to the copy, while a thrown name
            // collision leads to the next name. Once a staged copy exists, linking is not tried
            // again.
            if (!staging) {
                auto linking = cloneOrLinkFileWithoutReplacement(source, target);
                const auto linked = co_await std::move(linking);
                if (linked) {
                    co_return target;
                }
                auto copying = stageCopyInSaveFolder(source, saveFolder);
                staging = co_await std::move(copying);
            }
            auto publishing = publishFileWithoutReplacement(*staging, target);
            co_await std::move(publishing);
            auto syncing = syncSaveFolder(saveFolder);
            co_await std::move(syncing);
            co_return target;
        } catch (const FileSystemException& error) {
            // A handler may not co_await, so it only records the failure. A collision records
            // nothing and falls through to the search for another name below.
            if (!isNameCollision(error)) {
                failure = error.message();
            }
        }
        if (failure) {
            if (staging) {
                QFile::remove(*staging);
            }
            throw SaveFolderPublicationException(*failure + QStringLiteral(": ") + target);
        }
        // The search starts from the wanted name and not from the last one tried, so suffixes do
        // not pile up. The answer can be taken again before it is used, which is why the loop goes
        // round.
        auto naming = FileUtils::getUniqueFilename(saveFolder, wantedName);
        name = co_await std::move(naming);
    }
    if (staging) {
        QFile::remove(*staging);
    }
    throw SaveFolderPublicationException(QStringLiteral("No free name for the download in the save folder"));
}

SaveFolderPublisher::SaveFolderPublisher(QString saveFolder, std::optional<QString> workspace)
    : m_saveFolder(std::move(saveFolder))
    , m_workspace(std::move(workspace)) {}

QCoro::Task<QString> SaveFolderPublisher::publish(QString output, QString name) {
    if (m_workspace) {
        ensureInsideWorkspace(output, *m_workspace);
    }
    auto publishing = publishIntoSaveFolder(std::move(output), m_saveFolder, std::move(name));
    co_return co_await std::move(publishing);
}

} // namespace korvel
