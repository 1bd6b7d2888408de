/*
 * Reads, writes and clears away the studio's subtitle files. An embedded track is converted to SRT
 * by ffmpeg in a throwaway folder and parsed from there, while edited lines are written either as
 * temporary files for jobs or as exports for the user. Both kinds of write go through one helper
 * that never replaces an existing file. Old temporary files are removed once the queue's stored
 * jobs are known, since those jobs may still name them.
 */
#include "features/studio/wiring/studio_subtitle_files.h"

#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "features/conversion/data/conversion_queue_notifier.h"
#include "core/utils/files/durable_file.h"
#include "features/studio/domain/studio_subtitles.h"
#include "features/studio/wiring/studio_permitted_run.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace korvel {

namespace {

// A stream read is bounded: a text stream larger than this is not taken in.
constexpr qint64 kLargestStream = 64LL * 1024 * 1024;

// `0:s:N` counts among the subtitle streams of the first input only, from zero: a `sourceIndex` of
// 1 picks the second subtitle stream, whatever its position among all streams. `-c:s srt` asks for
// text output, which ffmpeg cannot make from picture subtitles, so such a track ends in a failed
// run.
QStringList readArguments(const QString& inputPath, qint64 sourceIndex, const QString& out) {
    return {QStringLiteral("-y"), QStringLiteral("-i"), inputPath, QStringLiteral("-map"),
            QStringLiteral("0:s:") + QString::number(sourceIndex), QStringLiteral("-c:s"), QStringLiteral("srt"), out};
}

// A failed read carries no lines, only the key of the message to show.
SubtitleStreamRead failedRead(const char* key) { return SubtitleStreamRead{{}, QString::fromLatin1(key)}; }

class FfmpegStudioSubtitleFiles final : public StudioSubtitleFiles {
public:
    FfmpegStudioSubtitleFiles(StudioFfmpegLookup lookup, std::shared_ptr<ProcessWorkAdmissionGate> gate,
                              QString scratchDir, QString subsDir, std::shared_ptr<const Clock> clock)
        : m_lookup(std::move(lookup)), m_gate(std::move(gate)), m_scratchDir(std::move(scratchDir)),
          m_subsDir(std::move(subsDir)), m_clock(std::move(clock)) {}

    // Members are copied into the frame before the first suspension, so the rest of the read does
    // not depend on this object still existing. A missing ffmpeg gives a default read without an
    // error key, unlike the failures below.
    QCoro::Task<SubtitleStreamRead> readStream(QString inputPath, qint64 sourceIndex) override {
        const StudioFfmpegLookup lookup = m_lookup;
        const std::shared_ptr<ProcessWorkAdmissionGate> gate = m_gate;
        const QString scratchDir = m_scratchDir;
        const std::optional<QString> ffmpeg = co_await lookup();
        if (!ffmpeg)
            co_return SubtitleStreamRead{};
        if (!QDir().mkpath(scratchDir))
            co_return failedRead("studio.subtitles.trackReadFailed");
        // The folder belongs to the coroutine frame and is deleted with its contents on every way
        // out. Qt replaces the X's with a unique suffix, so reads running at the same time do not
        // share an output file.
        QTemporaryDir folder(QDir(scratchDir).filePath(QStringLiteral("kvl_sub_XXXXXX")));
        if (!folder.isValid())
            co_return failedRead("studio.subtitles.trackReadFailed");
        const QString out = folder.filePath(QStringLiteral("x.srt"));
        const QStringList arguments = readArguments(inputPath, sourceIndex, out);
        // A gate that refuses the permit fails the read.
        const std::optional<ProcessResult> result = co_await runUnderOutputPermit(gate, *ffmpeg, arguments);
        if (!result)
            co_return failedRead("studio.subtitles.trackReadFailed");
        QFile file(out);
        // A non-zero exit and an output that cannot be opened are both reported as an image-based
        // track.
        if (result->exitCode != 0 || !file.open(QIODevice::ReadOnly))
            co_return failedRead("studio.subtitles.imageBasedTrack");
        // The size is checked before `readAll`, which would otherwise load the whole file into
        // memory.
        if (file.size() > kLargestStream)
            co_return failedRead("studio.subtitles.trackReadFailed");
        co_return SubtitleStreamRead{parseSubtitles(QString::fromUtf8(file.readAll())), QString()};
    }

    std::optional<QString> writeTemporary(const QString& lang, const QList<SubtitleLine>& lines) override {
        if (!QDir().mkpath(m_subsDir))
            return std::nullopt;
        const qint64 micros = m_clock->now().time_since_epoch().count();
        const QString path = QDir(m_subsDir).filePath(StudioSubtitles::tempName(lang, micros));
        // The path is returned only when the file was newly written; a name that already exists
        // gives none and leaves the old file as it was.
        return written(path, lines) ? std::optional(path) : std::nullopt;
    }

    // Returns the bare file name, not the path. The export goes next to the input when `outputDir`
    // is blank or cannot be created.
    std::optional<QString> exportSrt(const QString& outputDir, const QString& inputPath, const QString& code,
                                     const QList<SubtitleLine>& lines) override {
        const QFileInfo input(inputPath);
        QString folder = input.absolutePath();
        if (!outputDir.trimmed().isEmpty() && QDir().mkpath(outputDir))
            folder = outputDir;
        const QDir dir(folder);
        // A name taken between the look and the write fails the write, which
        // never replaces: the next free name is tried.
        for (int attempt = 0; attempt < 8; ++attempt) {
            // `completeBaseName` drops only the last suffix: `talk.part1.mp4` gives `talk.part1`.
            const QString name = StudioSubtitles::exportName(
                input.completeBaseName(), code, [&dir](const QString& n) { return QFileInfo::exists(dir.filePath(n)); });
            if (written(dir.filePath(name), lines))
                return name;
            // If the name is still free after the failed write, the cause was not a clash, and
            // another name would not help. Only a clash goes round again, at most eight times in
            // all.
            if (!QFileInfo::exists(dir.filePath(name)))
                return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<QString> readImport(const QString& path) override {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > StudioSubtitles::kLargestImport)
            return std::nullopt;
        // The read is capped as well, since the file may have grown after the size check. The one
        // extra byte keeps a file over the limit distinguishable from one that exactly fills it.
        return StudioSubtitles::importedText(file.read(StudioSubtitles::kLargestImport + 1));
    }

    // `named` holds the paths still in use. The age limit also spares a recent file that no job
    // names yet. Returns how many files were really deleted.
    int removeStale(const QSet<QString>& named) override {
        const QDateTime weekAgo =
            QDateTime::fromMSecsSinceEpoch(
                std::chrono::duration_cast<std::chrono::milliseconds>(m_clock->now().time_since_epoch()).count())
                .addDays(-7);
        int removed = 0;
        // A folder that does not exist yet lists as empty, so nothing is removed. Hidden files are
        // asked for because a name starting with a dot would otherwise be left out.
        const QFileInfoList files = QDir(m_subsDir).entryInfoList({QStringLiteral("*.srt")}, QDir::Files | QDir::Hidden);
        // The deletion stands last in the condition, so it is reached only for a file that is old
        // enough and unnamed under both its absolute path and its path as listed.
        for (const QFileInfo& file : files)
            if (file.lastModified() < weekAgo && !named.contains(file.absoluteFilePath()) && !named.contains(file.filePath()) &&
                QFile::remove(file.absoluteFilePath()))
                ++removed;
        return removed;
    }

private:
    // Turns any standard exception from the write into false. `replaceExisting = false` is what
    // the export's retry relies on to notice a taken name.
    static bool written(const QString& path, const QList<SubtitleLine>& lines) {
        try {
            writeFileDurably(path, serializeSrt(lines).toUtf8(), {.mode = 0644, .replaceExisting = false});
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    StudioFfmpegLookup m_lookup;
    std::shared_ptr<ProcessWorkAdmissionGate> m_gate;
    QString m_scratchDir;
    QString m_subsDir;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace

// Both pointers are taken by value, so the queue and the files outlive the wait for the stored
// jobs.
QCoro::Task<> removeStaleSubtitleFiles(std::shared_ptr<ConversionQueueNotifier> queue,
                                       std::shared_ptr<StudioSubtitleFiles> files) {
    // Until the stored jobs are read, any file may still be named by one.
    co_await queue->loaded();
    const int removed = files->removeStale(StudioSubtitles::filesInUse(queue->state().jobs));
    if (removed > 0)
        appLogger().info(QStringLiteral("[Studio] Removed %1 old subtitle files").arg(removed));
}

std::shared_ptr<StudioSubtitleFiles> ffmpegStudioSubtitleFiles(StudioFfmpegLookup ffmpeg,
                                                               std::shared_ptr<ProcessWorkAdmissionGate> gate,
                                                               QString scratchDir, QString subsDir,
                                                               std::shared_ptr<const Clock> clock) {
    return std::make_shared<FfmpegStudioSubtitleFiles>(std::move(ffmpeg), std::move(gate), std::move(scratchDir),
                                                       std::move(subsDir), std::move(clock));
}

} // namespace korvel
