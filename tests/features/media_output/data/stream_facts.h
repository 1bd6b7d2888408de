/*
 * Turns streams into lines of text, so that two readings of one file can be compared as string
 * lists. probedStreams supplies ffprobe's reading and audioOf the arguments for a clip to read.
 */
#pragma once

#include "features/media_output/domain/media_probe.h"
#include "media_clips.h"

#include <QStringList>

namespace korvel::test {

// What decides a stream copy, as ffprobe reports it and as a header reader does.
inline QStringList copyFacts(const QList<MediaOutputStream>& streams) {
    QStringList facts;
    for (const MediaOutputStream& s : streams) {
        const QStringList dispositions =
            s.dispositions ? QStringList(s.dispositions->begin(), s.dispositions->end()) : QStringList();
        // A stereo Opus stream may read "1 audio opus 0x0 2ch 48000Hz lang=- title=- [default]".
        // Missing numbers show as 0 and missing texts as "-", so absent and 0 compare equal. The
        // last arg call fills its three places in one pass, which keeps a "%1" inside a title from
        // being replaced.
        facts << QStringLiteral("%1 %2 %3 %4x%5 %6ch %7Hz lang=%8 title=%9 [%10]")
                     .arg(s.index)
                     .arg(s.codecType, s.codecName)
                     .arg(s.width.value_or(0))
                     .arg(s.height.value_or(0))
                     .arg(s.channels.value_or(0))
                     .arg(s.sampleRate.value_or(0))
                     .arg(s.language.value_or(QStringLiteral("-")), s.title.value_or(QStringLiteral("-")),
                          dispositions.join(QLatin1Char('+')));
    }
    return facts;
}

inline QList<MediaOutputStream> probedStreams(const QString& path) {
    return MediaOutputSource::fromFfprobeJson(path, Json::parse(probeJson(path).toStdString())).streams;
}

// A test tone encoded with `codec`.
inline QStringList audioOf(const QString& codec) {
    return testAudio() + QStringList{QStringLiteral("-c:a"), codec};
}

} // namespace korvel::test
