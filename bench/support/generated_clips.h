#pragma once

#include "features/media_output/data/media_clips.h"

#include <QString>
#include <QStringList>

namespace korvel::bench {

// ffmpeg's arguments for a moving test picture of `size` with `sound` (a
// lavfi source), in H.264 and AAC, made fast.
inline QStringList pictureWithSound(const QString& size, int rate, const QString& sound)
{
    return {QStringLiteral("-f"),      QStringLiteral("lavfi"),     QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1:rate=%2").arg(size).arg(rate),
            QStringLiteral("-f"),      QStringLiteral("lavfi"),     QStringLiteral("-i"),
            sound,                     QStringLiteral("-c:v"),      QStringLiteral("libx264"),
            QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
            QStringLiteral("aac"),     QStringLiteral("-ac"),       QStringLiteral("2")};
}

// A 1280x720 clip at 30 fps with a tone, `seconds` long.
inline QString hdClipWithTone(const QString& folder, const QString& name, int seconds)
{
    return test::makeClip(folder, name,
                          pictureWithSound(QStringLiteral("1280x720"), 30,
                                           QStringLiteral("sine=frequency=440:sample_rate=48000")),
                          seconds);
}

} // namespace korvel::bench
