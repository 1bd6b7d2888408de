/*
 * Makes small media files with the installed ffmpeg and measures files with ffprobe. testVideo and
 * testAudio supply the inputs, a clip function appends its codec options, and makeClip adds the
 * common options, the length limit and the output path before runTool runs it all. The order of
 * the arguments carries meaning, as ffmpeg applies options to the next file named. A failed ffmpeg
 * run ends the test program, so the clip functions return a path without any error to check.
 */
#pragma once

#include "core/utils/json.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace korvel::test {

// Short clips made by the installed ffmpeg for the tests of this area.
inline void runTool(const QString& tool, const QStringList& arguments) {
    // Gives the tool two minutes. waitForFinished is also false when the tool could not start, so
    // one that is not installed ends here too, with no error text of its own.
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(120'000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
}

// `encode` holds the inputs as well as the codec options, inputs first.
inline QString makeClip(const QString& folder, const QString& name, const QStringList& encode,
                        int seconds = 2) {
    const QString path = QDir(folder).filePath(name);
    // -y replaces a clip of the same name, so two calls with one folder and name leave the later
    // clip. Without it ffmpeg would have to ask, and -nostdin takes that away.
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"), QStringLiteral("error")};
    // Standing after the inputs, -t limits the output: sources of 5 seconds with a limit of 2 give
    // a clip of 2.
    args << encode << QStringLiteral("-t") << QString::number(seconds) << path;
    runTool(QStringLiteral("ffmpeg"), args);
    return path;
}

inline QStringList testVideo(int seconds = 2) {
    // The picture is generated, so no input file is needed; 2 seconds at 25 frames a second make
    // 50 frames.
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=25:duration=%1").arg(seconds)};
}

// The -ac after the input already belongs to the next file named, so in a joined list testAudio
// has to follow testVideo. Any layout but "5.1" gives two channels.
inline QStringList testAudio(int seconds = 2, const QString& layout = QStringLiteral("stereo")) {
    return {QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
            QStringLiteral("-ac"),
            layout == QStringLiteral("5.1") ? QStringLiteral("6") : QStringLiteral("2")};
}

// The realtime deadline and the high cpu-used value trade quality for a quick encode.
inline QString vp9Video(const QString& folder, const QString& name = QStringLiteral("video.webm")) {
    return makeClip(folder, name,
                    testVideo() + QStringList{QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"),
                                              QStringLiteral("-deadline"), QStringLiteral("realtime"),
                                              QStringLiteral("-cpu-used"), QStringLiteral("8"),
                                              QStringLiteral("-b:v"), QStringLiteral("200k")});
}

inline QString opusAudio(const QString& folder, const QString& name = QStringLiteral("audio.webm")) {
    return makeClip(folder, name,
                    testAudio() + QStringList{QStringLiteral("-c:a"), QStringLiteral("libopus")});
}

inline QString h264Aac(const QString& folder, const QString& name = QStringLiteral("clip.mp4")) {
    return makeClip(folder, name,
                    testVideo() + testAudio() +
                        QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                    QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                    QStringLiteral("-c:a"), QStringLiteral("aac")});
}

// An H.264 video stream alone, and an AAC audio stream alone, of `seconds`.
inline QString h264Video(const QString& folder, const QString& name = QStringLiteral("video.mp4"), int seconds = 2) {
    return makeClip(folder, name,
                    testVideo(seconds) + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                     QStringLiteral("-preset"), QStringLiteral("ultrafast")},
                    seconds);
}

inline QString aacAudio(const QString& folder, const QString& name = QStringLiteral("audio.m4a"), int seconds = 2) {
    return makeClip(folder, name, testAudio(seconds) + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")},
                    seconds);
}

inline QString pngCover(const QString& folder, const QString& name = QStringLiteral("cover.png")) {
    // Does not go through makeClip because a still is limited by its frame count, not by a time.
    const QString path = QDir(folder).filePath(name);
    runTool(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
             QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("color=c=red:size=1601x900"), QStringLiteral("-frames:v"), QStringLiteral("1"),
             path});
    return path;
}

// ffprobe's JSON of a file, for assertions.
inline QByteArray probeJson(const QString& path) {
    // Errors go to stderr, which keeps the returned text pure JSON. Unlike runTool this does not
    // look at the exit code, so a failed probe shows only in what the JSON lacks.
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                   QStringLiteral("-show_format"), QStringLiteral("-show_chapters"), QStringLiteral("-of"),
                   QStringLiteral("json"), path});
    process.waitForFinished(60'000);
    return process.readAllStandardOutput();
}

// How long a file plays: its format duration less a start that copied
// timestamps may leave above 0.
inline double playedSeconds(const QString& path) {
    // ffprobe writes these times as JSON strings, hence the way through text. A duration of
    // "3.000000" with a start of "0.500000" gives 2.5.
    const Json format = Json::parse(probeJson(path).toStdString())["format"];
    return QString::fromStdString(format["duration"].get<std::string>()).toDouble() -
           QString::fromStdString(format["start_time"].get<std::string>()).toDouble();
}

// An executable shell script standing in for a tool.
inline QString writeScript(const QString& folder, const QString& name, const QString& body) {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // The first line picks the shell, so `body` is plain sh without a header of its own.
    file.write(QByteArray("#!/bin/sh\n") + body.toUtf8() + "\n");
    // Closed before anyone can run it: this flushes the text, and Linux can refuse to execute a
    // file that is still open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace korvel::test
