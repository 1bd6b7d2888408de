/*
 * Finds the per-format files that yt-dlp leaves beside a merged output and deletes them. The
 * cleanup derives folder and stem from the output path, lets the finder scan that folder, then
 * removes the matches one at a time. Scanning and deleting run on a worker, and failures go to the
 * debug log.
 */
#include "features/download_runtime/data/orchestration/ytdlp_dash_originals.h"

#include "core/utils/files/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvel {

namespace {
void logCleanup(const RuntimeLog& log, LogLevel level, const QString& line) {
    if (log) {
        log(level, line);
    }
}
} // namespace

QCoro::Task<QStringList> findDashOriginals(QString folder, QString stem, Instant notBefore) {
    auto scan = [folder, stem, notBefore]() {
        QStringList found;
        const QDir dir(folder);
        if (!dir.exists()) {
            return found;
        }
        // The stem is escaped, so "Clip (1)" is matched literally. "Clip.f140-drc.m4a" matches,
        // but "Clip.mp4" does not: a format tag must stand between stem and extension, which also
        // keeps the output itself out of the result.
        const QRegularExpression pattern(
            QStringLiteral("^") + QRegularExpression::escape(stem) +
            QStringLiteral("\\.(?:f\\d+(?:-[A-Za-z0-9_]+)*[va]?|f(?:hls|dash|https?)-"
                           "[^./\\\\]+)\\.\\w+$"));
        const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
        for (const QFileInfo& entry : entries) {
            if (pattern.match(entry.fileName()).hasMatch() &&
                fromDateTime(entry.lastModified()) >= notBefore) {
                found.append(entry.absoluteFilePath());
            }
        }
        return found;
    };
    co_return co_await runOnWorker(std::move(scan));
}

QCoro::Task<> cleanupDashOriginals(QString outputPath, bool vault, Instant notBefore, RuntimeLog log) {
    const QFileInfo output(outputPath);
    QStringList originals;
    try {
        // completeBaseName drops only the last suffix, so "My.Clip.mp4" gives the stem "My.Clip".
        originals = co_await findDashOriginals(output.absolutePath(), output.completeBaseName(), notBefore);
    } catch (const std::exception& error) {
        logCleanup(log, LogLevel::debug,
                   vault ? QStringLiteral("Vault DASH cleanup scan failed: scan_failed")
                         : QStringLiteral("⚠️ DASH originals scan skipped (non-fatal): ") +
                               QString::fromUtf8(error.what()));
        co_return;
    }
    for (const QString& path : originals) {
        const QString name = QFileInfo(path).fileName();
        // Returns the error text, empty on success. One file that cannot be deleted does not stop
        // the rest.
        auto remove = [path]() -> QString {
            QFile file(path);
            return file.remove() ? QString() : file.errorString();
        };
        const QString failure = co_await runOnWorker(std::move(remove));
        if (failure.isEmpty()) {
            logCleanup(log, LogLevel::debug,
                       vault ? QStringLiteral("Cleaned up Vault DASH intermediate")
                             : QStringLiteral("🗑️ Cleaned up DASH original: ") + name);
        } else {
            logCleanup(log, LogLevel::debug,
                       vault ? QStringLiteral("Vault DASH intermediate cleanup failed: delete_failed")
                             : QStringLiteral("⚠️ Failed to cleanup: ") + name + QStringLiteral(" — ") +
                                   failure);
        }
    }
}

} // namespace korvel
