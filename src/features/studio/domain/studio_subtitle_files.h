#pragma once

#include "features/conversion/domain/subtitle_lines.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

// The lines of an embedded stream, or the message key of why there are none.
struct SubtitleStreamRead {
    QList<SubtitleLine> lines;
    // Empty when the read worked (or ffmpeg is missing, which reads nothing).
    QString failureKey;
};

// The subtitle tool's files: embedded streams read by ffmpeg run directly,
// the job's temporary SRT files, exports and imports.
class StudioSubtitleFiles {
public:
    virtual ~StudioSubtitleFiles() = default;
    virtual QCoro::Task<SubtitleStreamRead> readStream(QString inputPath, qint64 sourceIndex) = 0;
    // A new SRT file of the lines for a queued job to read; none when writing failed.
    virtual std::optional<QString> writeTemporary(const QString& lang, const QList<SubtitleLine>& lines) = 0;
    // The lines as a new SRT file beside the input, or in the output folder
    // when one is set and can be made; never over an existing file. The
    // file's name, none when writing failed.
    virtual std::optional<QString> exportSrt(const QString& outputDir, const QString& inputPath, const QString& code,
                                             const QList<SubtitleLine>& lines) = 0;
    // A subtitle file's text; none when it cannot be read, is too large or is not UTF-8.
    virtual std::optional<QString> readImport(const QString& path) = 0;
    // Deletes the temporary SRT files older than a week that no path of
    // `named` is; the number deleted.
    virtual int removeStale(const QSet<QString>& named) = 0;
};

} // namespace korvel
