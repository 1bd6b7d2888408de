#include "app_fixture.h"

#include "core/binaries/binary_type.h"
#include "core/binaries/tools_folder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace korvel::test {

QString supportFolderIn(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("data/Korvel/Korvel Desktop")); }

void installToolLaunchers(const QString& supportFolder)
{
    const QString binDir = mediaToolsBinDir(supportFolder);
    QVERIFY(QDir().mkpath(binDir));
    const auto write = [](const QString& path, const QString& target, qint64 minimum) {
        QFile tool(path);
        QVERIFY(tool.open(QIODevice::WriteOnly));
        QByteArray script = "#!/bin/sh\n";
        script += target.isEmpty() ? QByteArray("exit 0\n") : "exec " + target.toUtf8() + " \"$@\"\n";
        script += '#';
        script += QByteArray(std::max<qint64>(0, minimum - script.size()), 'x');
        script += '\n';
        tool.write(script);
        tool.close();
        QVERIFY(tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    };
    const QMap<BinaryType, QString> installed{{BinaryType::ytDlp, QStandardPaths::findExecutable(QStringLiteral("yt-dlp"))},
                                              {BinaryType::ffmpeg, QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))},
                                              {BinaryType::galleryDl,
                                               QStandardPaths::findExecutable(QStringLiteral("gallery-dl"))}};
    for (BinaryType type : allBinaryTypes())
        write(ToolFiles::program(binDir, type), installed.value(type), minimumBytes(type));
    write(ToolFiles::ffprobeBeside(ToolFiles::program(binDir, BinaryType::ffmpeg)),
          QStandardPaths::findExecutable(QStringLiteral("ffprobe")), ffprobeMinimumBytes());
}

void writeQuietPreferences(const QString& supportFolder, const QString& downloads)
{
    QVERIFY(QDir().mkpath(supportFolder));
    QFile preferences(QDir(supportFolder).filePath(QStringLiteral("preferences.json")));
    QVERIFY(preferences.open(QIODevice::WriteOnly));
    preferences.write(QStringLiteral(R"({"values": {"settings_download_path": "%1",
        "settings_use_platform_subfolders": false, "settings_auto_update_ytdlp": false,
        "settings_auto_clipboard_detection": false}})")
                          .arg(downloads)
                          .toUtf8());
}

QByteArray makeClip(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=15", "-f",
                  "lavfi", "-i", "sine=frequency=440", "-t", "3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                  "-shortest", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace korvel::test
