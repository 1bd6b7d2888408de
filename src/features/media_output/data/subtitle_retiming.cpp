/*
 * Builds the ffmpeg argument lists for handling a subtitle in two steps, conversion to SRT and
 * then a copying run.
 */
#include "features/media_output/data/subtitle_retiming.h"

namespace korvel {

QStringList SubtitleRetiming::copying(QStringList arguments) {
    // A missing option gives -1 + 1 = 0, and an option without a value gives the list's size; both
    // leave the arguments unchanged.
    const qsizetype codec = arguments.indexOf(QStringLiteral("-c:s")) + 1;
    if (codec > 0 && codec < arguments.size())
        arguments[codec] = QStringLiteral("copy");
    return arguments;
}

QStringList SubtitleRetiming::toSrt(const QString& input, const QString& output) {
    return {QStringLiteral("-nostdin"),
            QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-n"),
            QStringLiteral("-i"),
            input,
            QStringLiteral("-map"),
            QStringLiteral("0:s:0"),
            QStringLiteral("-c:s"),
            QStringLiteral("srt"),
            QStringLiteral("-f"),
            QStringLiteral("srt"),
            output};
}

} // namespace korvel
