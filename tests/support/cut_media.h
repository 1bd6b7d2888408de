#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace korvel::test {

// A clip of `seconds` made by ffmpeg in the container its extension names
// (mp4 written with its index first, mkv, webm or ts) and, beside it when
// `keptShare` is below 1, the same file with only its first share of bytes
// kept, as a transfer cut short leaves it. Answers the kept file's path;
// empty when ffmpeg failed.
inline QString cutClip(const QString& folder, const QString& name, int seconds, double keptShare) {
    const QString extension = name.section(QLatin1Char('.'), -1);
    const QString whole = QDir(folder).filePath(QStringLiteral("whole-") + name);
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                     QStringLiteral("-i"), QStringLiteral("testsrc2=size=160x120:rate=25"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
                     QStringLiteral("-t"), QString::number(seconds)};
    if (extension == QLatin1String("webm"))
        args << QStringLiteral("-c:v") << QStringLiteral("libvpx") << QStringLiteral("-deadline")
             << QStringLiteral("realtime") << QStringLiteral("-cpu-used") << QStringLiteral("8")
             << QStringLiteral("-c:a") << QStringLiteral("libopus");
    else
        args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
             << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
             << QStringLiteral("-c:a") << QStringLiteral("aac");
    if (extension == QLatin1String("mp4"))
        args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    args << whole;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(120'000) || ffmpeg.exitCode() != 0)
        return {};
    QFile source(whole);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = source.readAll();
    const QString kept = QDir(folder).filePath(name);
    QFile target(kept);
    const qsizetype length = qsizetype(double(bytes.size()) * keptShare);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes.left(length)) != length)
        return {};
    return kept;
}

} // namespace korvel::test
