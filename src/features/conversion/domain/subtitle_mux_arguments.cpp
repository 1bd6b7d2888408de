/*
 * Builds the ffmpeg call that copies picture and sound and attaches the chosen subtitle tracks.
 * The track list is walked three times, for inputs, maps and metadata, and the order must be the
 * same each time because ffmpeg refers to files and streams by position.
 */
#include "features/conversion/domain/subtitle_mux_arguments.h"

#include "features/conversion/domain/ffmpeg_argument_parts.h"

namespace korvel {

QStringList buildSubtitleMuxArgs(const ConversionConfig& config, const QList<SubtitleTrackSpec>& tracks,
                                 const QString& inputPath, const QString& outputPath) {
    using ffmpeg_parts::checkPath;
    checkPath(inputPath, "inputPath");
    checkPath(outputPath, "outputPath");
    const bool quickTime = config.outputFormat == OutputFormat::mp4 || config.outputFormat == OutputFormat::mov;
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), inputPath};
    for (const SubtitleTrackSpec& track : tracks) {
        if (track.filePath) {
            // Checked before it joins the list; a refused path leaves by exception, so no partial
            // argument list is returned.
            checkPath(*track.filePath, "subtitleTracks");
            args << QStringLiteral("-i") << *track.filePath;
        }
    }
    // The question marks let an input without video or without audio pass instead of failing the
    // run.
    args << QStringLiteral("-map") << QStringLiteral("0:v?") << QStringLiteral("-map") << QStringLiteral("0:a?");
    int fileInput = 0;
    for (const SubtitleTrackSpec& track : tracks) {
        // The input is file 0, so subtitle files count from 1. A kept stream 2 followed by two
        // files maps as 0:s:2, 1:s:0, 2:s:0.
        args << QStringLiteral("-map")
             << (track.filePath ? QStringLiteral("%1:s:0").arg(++fileInput)
                                : QStringLiteral("0:s:%1").arg(track.sourceIndex.value_or(0)));
    }
    // -c:s comes after the general copy and overrides it for subtitles, so kept tracks are
    // converted as well.
    args << QStringLiteral("-c") << QStringLiteral("copy") << QStringLiteral("-c:s")
         << (quickTime ? QStringLiteral("mov_text") : QStringLiteral("srt"));
    for (qsizetype k = 0; k < tracks.size(); ++k) {
        // k counts the output's subtitle streams, which follow the map order above, not the
        // streams of the input.
        const QString stream = QStringLiteral("-metadata:s:s:%1").arg(k);
        args << stream << QStringLiteral("language=") + tracks[k].language;
        if (tracks[k].title && !tracks[k].title->isEmpty())
            args << stream << QStringLiteral("title=") + *tracks[k].title;
    }
    if (quickTime)
        args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    args << outputPath;
    return args;
}

} // namespace korvel
