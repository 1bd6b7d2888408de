/*
 * Runs ffmpeg for one seek position after another until a run leaves a frame. Each run writes to
 * "<id>.part.jpg", and only a finished frame is moved to "<id>.jpg", so a broken run leaves
 * nothing half-written under the final name. A single line is logged, with the last error text,
 * once every position has failed.
 */
#include "features/download_runtime/data/thumbnails/thumbnail_frame_grab.h"

#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace korvel {

namespace {
QString shortened(QString text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Line breaks count as white space too, so an error of many lines fits on one log line.
    text = text.replace(space, QStringLiteral(" ")).trimmed();
    return text.size() > 240 ? text.left(240) : text;
}

void replaceWith(const QString& from, const QString& to) {
    // QFile::rename does not overwrite, so an old thumbnail has to make way first.
    if (QFile::exists(to)) {
        QFile::remove(to);
    }
    QFile::rename(from, to);
}
} // namespace

QStringList buildFfmpegThumbnailArguments(const QString& input, const QString& output,
                                          const std::optional<QString>& seek) {
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error")};
    if (seek) {
        args << QStringLiteral("-ss") << *seek;
    }
    // The -2 keeps the proportions with an even height: 1920x1080 becomes 640x360. With -y ffmpeg
    // does not stop to ask about an existing output.
    args << QStringLiteral("-i") << input << QStringLiteral("-frames:v") << QStringLiteral("1")
         << QStringLiteral("-vf") << QStringLiteral("scale=640:-2") << QStringLiteral("-q:v") << QStringLiteral("3")
         << QStringLiteral("-y") << output;
    return args;
}

QCoro::Task<std::optional<QString>> ThumbnailFrameGrab::grab(qint64 id, QString media, QString folder,
                                                             QList<std::optional<QString>> seeks) const {
    const auto ffmpeg = ffmpegPath ? ffmpegPath() : std::nullopt;
    if (!ffmpeg || ffmpeg->isEmpty()) {
        co_return std::nullopt;
    }
    // The members needed after a suspension are copied first, since the coroutine holds only a
    // pointer to this object.
    const auto limit = timeLimit;
    const auto logTo = log;
    const QString target = QDir(folder).filePath(QString::number(id) + QStringLiteral(".jpg"));
    const QString partial = QDir(folder).filePath(QString::number(id) + QStringLiteral(".part.jpg"));
    bool timedOut = false;
    QString lastError;
    for (const auto& seek : seeks) {
        // A frame left by an earlier run would otherwise pass the existence test below.
        QFile::remove(partial);
        // A run that times out leaves this at -1, so the next position is tried.
        int exitCode = -1;
        try {
            auto running = ProcessHelper::runDirectWithTimeout(
                *ffmpeg, buildFfmpegThumbnailArguments(media, partial, seek), limit);
            const ProcessResult result = co_await std::move(running);
            exitCode = result.exitCode;
            lastError = result.stderrText;
        } catch (const ProcessTimeoutException&) {
            timedOut = true;
        }
        // ffmpeg can end with 0 and write no frame, as when the seek lies past the end of a short
        // clip, so the file must exist too.
        if (exitCode == 0 && QFile::exists(partial)) {
            replaceWith(partial, target);
            co_return target;
        }
    }
    QFile::remove(partial);
    if (logTo) {
        const QString detail = shortened(lastError);
        logTo(LogLevel::debug, QStringLiteral("[DownloadThumbnail] FFmpeg %1 for #%2")
                                   .arg(timedOut ? QStringLiteral("timed out") : QStringLiteral("failed"))
                                   .arg(id) +
                                   (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    }
    co_return std::nullopt;
}

} // namespace korvel
