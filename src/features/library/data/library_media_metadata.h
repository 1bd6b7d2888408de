#pragma once

#include "core/utils/process/process_helper.h"
#include "features/library/domain/library_media.h"

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

namespace korvel {

class AppDatabase;

// The facts of a library file as ffprobe (beside the managed ffmpeg) reads
// them, kept per media item while the file's path, size and modification
// time stay the same. Problems become error entries.
class LibraryMediaMetadataService final {
public:
    using FfmpegPath = std::function<QCoro::Task<std::optional<QString>>()>;
    using Run = std::function<QCoro::Task<ProcessResult>(QString executable, QStringList arguments,
                                                         std::chrono::milliseconds limit)>;
    static constexpr std::chrono::seconds kProbeLimit{12};

    // Without `run`, the program runs as a child whose group is killed at the limit.
    LibraryMediaMetadataService(std::shared_ptr<AppDatabase> database, FfmpegPath ffmpegPath, Run run = {});

    QCoro::Task<LibraryMediaMetadata> read(LibraryMediaItem item) const;
    static std::optional<QString> containerLabel(const std::optional<QString>& formatName, const QString& extension);

private:
    std::shared_ptr<AppDatabase> m_database;
    FfmpegPath m_ffmpegPath;
    Run m_run;
};

} // namespace korvel
