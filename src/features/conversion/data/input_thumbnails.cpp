/*
 * Makes small JPEG previews with ffmpeg and keeps them in a temporary folder under a key built
 * from path, size and modification time. A request first looks for a finished still, then joins an
 * extraction already running for the same key, and otherwise queues a new one. The queue is a
 * chain of latches: each extraction waits for the one before it and opens its own latch when done.
 * Errors travel up to the public entry point, which logs them and answers none.
 */
#include "features/conversion/data/input_thumbnails.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/latch.h"
#include "features/conversion/data/conversion_datasource.h"
#include "features/conversion/data/conversion_process_runner.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel {

namespace {

using namespace std::chrono_literals;

// The seek stands before the input, so ffmpeg jumps there instead of decoding up to it. The height
// follows the aspect ratio: 1920x1080 becomes 160x90. An existing output is overwritten, which
// covers a partial file left by an earlier run.
QStringList stillArguments(const QString& seekSeconds, const QString& inputPath,
                           const QString& thumbnailPath) {
    return {QStringLiteral("-y"),
            QStringLiteral("-ss"),
            seekSeconds,
            QStringLiteral("-i"),
            inputPath,
            QStringLiteral("-vframes"),
            QStringLiteral("1"),
            QStringLiteral("-vf"),
            QStringLiteral("scale=160:-1"),
            QStringLiteral("-q:v"),
            QStringLiteral("5"),
            thumbnailPath};
}

} // namespace

InputThumbnails::InputThumbnails(std::shared_ptr<ConversionToolLocator> tools,
                                 ConversionProcessRunner& runner, std::shared_ptr<const PathService> paths,
                                 QObject* parent)
    : QObject(parent)
    , m_tools(std::move(tools))
    , m_runner(runner)
    , m_paths(std::move(paths))
    , m_tail(std::make_shared<Latch>()) {
    // Nothing is queued yet, so the first extraction must find its predecessor's latch already
    // open.
    m_tail->open();
}

InputThumbnails::~InputThumbnails() = default;

// A file of 1000 bytes at /a.mp4 modified at 5 ms hashes "/a.mp4:1000:5". Changing the file's size
// or time gives a new key, so an outdated still is not found again.
QString InputThumbnails::cacheKey(const QString& path, qint64 size, qint64 modifiedMs) {
    const QString text =
        path + QLatin1Char(':') + QString::number(size) + QLatin1Char(':') + QString::number(modifiedMs);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QCoro::Task<std::optional<QString>> InputThumbnails::getOrExtract(QString inputPath) {
    try {
        co_return co_await lookUp(inputPath);
    } catch (...) {
        appLogger().debug(QStringLiteral("[ConversionDS] Thumbnail extraction failed: ") +
                          errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> InputThumbnails::lookUp(QString inputPath) {
    const QFileInfo input(inputPath);
    if (!input.isFile())
        co_return std::nullopt;
    const QString key = cacheKey(inputPath, input.size(), input.lastModified().toMSecsSinceEpoch());
    const QDir folder(QDir(m_paths->temporaryDirectory()).filePath(QString::fromLatin1(kFolderName)));
    // mkpath also succeeds when the folder already exists, so failing here is a real storage
    // error; getOrExtract turns it into none.
    if (!QDir().mkpath(folder.path()))
        throw AppException::storage(QStringLiteral("Could not create the thumbnail folder"), folder.path());
    const QString thumbnailPath = folder.filePath(key + QStringLiteral(".jpg"));
    if (QFileInfo(thumbnailPath).isFile())
        co_return thumbnailPath;
    // Keyed by the still and not by the caller, so two requests for the same version of a file
    // wait for one ffmpeg run.
    auto shared = m_inFlight.join(
        key, [this, thumbnailPath, inputPath] { return afterEarlierOnes(thumbnailPath, inputPath); });
    co_return co_await std::move(shared);
}

// Takes the current tail and puts its own latch there before suspending. With A, B and C queued in
// that order, B waits for A's latch and C for B's, so one extraction runs at a time.
QCoro::Task<std::optional<QString>> InputThumbnails::afterEarlierOnes(QString thumbnailPath,
                                                                      QString inputPath) {
    const Lifetime life(this);
    const std::shared_ptr<Latch> previous = m_tail;
    const auto done = std::make_shared<Latch>();
    m_tail = done;
    co_await previous->wait();
    // The outcome, exception included, is held until the latch is open. Throwing straight from the
    // extraction would skip the open and leave the rest of the queue waiting forever.
    Caught<std::optional<QString>> written = Caught<std::optional<QString>>::success(std::nullopt);
    // The object may have been destroyed during the wait; the extraction is then skipped, but the
    // latch is still opened for those behind.
    if (life)
        written = co_await caught(extractAndCache(thumbnailPath, inputPath));
    done->open();
    co_return std::move(written).dataOrThrow();
}

// The temporary name still ends in .jpg because ffmpeg picks the output format by extension.
// Members are not touched after a wait until the lifetime guard has been checked.
QCoro::Task<std::optional<QString>> InputThumbnails::extractAndCache(QString thumbnailPath,
                                                                     QString inputPath) {
    const Lifetime life(this);
    const auto tools = m_tools;
    const std::optional<QString> ffmpeg = co_await tools->ffmpegPath();
    if (!life || !ffmpeg)
        co_return std::nullopt;
    // Written under a name of its own and renamed, so that a half-written
    // still is never taken from the cache.
    const QString pending = thumbnailPath + QStringLiteral(".part.jpg");
    const TextProcessResult first =
        co_await m_runner.runTextProcess(stillArguments(QStringLiteral("1"), inputPath, pending), *ffmpeg,
                                         QStringLiteral("thumbnail extraction"), 15s);
    if (!life)
        co_return std::nullopt;
    // Clips shorter than the first second have their still at the start; on
    // those ffmpeg may also succeed without writing anything.
    if (first.exitCode != 0 || !QFileInfo(pending).isFile() || QFileInfo(pending).size() == 0) {
        const TextProcessResult retry =
            co_await m_runner.runTextProcess(stillArguments(QStringLiteral("0"), inputPath, pending), *ffmpeg,
                                             QStringLiteral("thumbnail extraction retry"), 15s);
        // Removing the partial file keeps failed attempts from piling up in the cache folder.
        if (!life || retry.exitCode != 0) {
            QFile::remove(pending);
            co_return std::nullopt;
        }
    }
    // The retry may also exit with zero and write nothing, hence the second look at the file.
    // QFile::rename does not replace an existing target and reports failure then, which ends as
    // none.
    if (!QFileInfo(pending).isFile() || QFileInfo(pending).size() == 0 || !QFile::rename(pending, thumbnailPath)) {
        QFile::remove(pending);
        co_return std::nullopt;
    }
    co_return thumbnailPath;
}

} // namespace korvel
