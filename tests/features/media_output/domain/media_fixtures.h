#pragma once

#include "features/media_output/domain/media_output_plan.h"

#include <QFile>
#include <QString>
#include <functional>

namespace korvel::test {

// A probed source read from an ffprobe JSON fixture, placed at `path`.
inline MediaOutputSource fixtureSource(const char* name, const QString& path)
{
    QFile file(qEnvironmentVariable("KORVEL_SOURCE_DIR")
               + QStringLiteral("/tests/features/media_output/domain/fixtures/") + QLatin1String(name)
               + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return MediaOutputSource::fromFfprobeJson(path, Json::parse(file.readAll().toStdString()));
}

inline MediaOutputStream stream(int index, const char* type, const char* codec)
{
    MediaOutputStream s;
    s.index = index;
    s.codecType = QString::fromLatin1(type);
    s.codecName = QString::fromLatin1(codec);
    return s;
}

inline MediaOutputStream videoStream(int index, const char* codec, qint64 w, qint64 h)
{
    MediaOutputStream s = stream(index, "video", codec);
    s.width = w;
    s.height = h;
    s.pixelFormat = QStringLiteral("yuv420p");
    s.averageFrameRate = 30;
    return s;
}

inline MediaOutputSource source(const QString& path, const QString& format, QList<MediaOutputStream> streams)
{
    MediaOutputSource s;
    s.path = path;
    s.formatName = format;
    s.streams = std::move(streams);
    return s;
}

// The message of the error of type E that `f` throws; empty when it throws none.
template <class E>
QString failure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.message();
    }
    return QString();
}

// A plan request without the generic playback profile.
inline MediaPlanRequest plain()
{
    MediaPlanRequest r;
    r.playbackProfile = false;
    return r;
}

} // namespace korvel::test
