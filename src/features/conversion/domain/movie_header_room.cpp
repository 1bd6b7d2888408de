#include "features/conversion/domain/movie_header_room.h"

#include "features/conversion/domain/ffmpeg_argument_parts.h"

namespace korvel {

namespace {

// A sample's entries: its size, a chunk offset of 64 bits and a chunk's
// run, its decoding time, display offset and sync mark.
constexpr qint64 kSampleEntryBytes = 4 + 8 + 12 + 8 + 8 + 4;
constexpr qint64 kMarginBytes = 64 * 1024;

bool copied(const std::optional<AudioCodecOption>& codec) {
    return codec == AudioCodecOption::copy;
}

} // namespace

bool copiesTrimIntoFastStart(const ConversionConfig& config) {
    const bool video = config.isAudioOnly() || config.removeVideo || config.videoCodec == VideoCodecOption::copy;
    const bool audio = config.removeAudio || copied(config.audioCodec);
    return config.trim && video && audio && !ffmpeg_parts::faststart(config, true).isEmpty() &&
           (!config.extraArgs || config.extraArgs->isEmpty()) && !config.musicPath && !config.coverImagePath &&
           !config.loopCount && !ffmpeg_parts::changesSpeed(config) && !config.isConcat() && !config.isSplit();
}

QStringList withMovieHeaderRoom(QStringList args, qint64 bytes) {
    // The muxer moves the file behind the header whenever fast start is
    // asked for, room or not: the room alone keeps the header in front.
    const qsizetype flags = args.indexOf(QStringLiteral("-movflags"));
    if (flags < 0 || flags + 1 >= args.size() || args[flags + 1] != QStringLiteral("+faststart"))
        return args;
    args[flags] = QStringLiteral("-moov_size");
    args[flags + 1] = QString::number(bytes);
    return args;
}

qint64 movieHeaderRoom(qint64 samples, qint64 otherBytes) {
    return kMarginBytes + 2 * otherBytes + kSampleEntryBytes * samples;
}

} // namespace korvel
