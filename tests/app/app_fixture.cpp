/*
 * Sets up a throwaway home in which tests run the real application, and offers helpers that drive
 * its window and serve it a clip. quietAppOptions adds tool launchers and a catalog folder, then
 * leaves preferences, environment and process options to toollessAppOptions. Several helpers use
 * QtTest checks, which on failure record it and return from the helper alone, so the calling test
 * goes on unless it checks for itself.
 */
#include "app_fixture.h"

#include "core/binaries/binary_type.h"
#include "core/binaries/tools_folder.h"
#include "app/startup_sequence.h"
#include "app/native_engine_starter.h"
#include "core/platform/path_service.h"
#include "support/local_http_server.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>

namespace korvel::test {

// The leading "data" must agree with the roaming folder that toollessAppOptions reports, or the
// application would look elsewhere for its preferences and tools.
QString supportFolderIn(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("data/Korvel/Korvel Desktop")); }

void installToolLaunchers(const QString& supportFolder)
{
    const QString binDir = mediaToolsBinDir(supportFolder);
    QVERIFY(QDir().mkpath(binDir));
    const auto write = [](const QString& path, const QString& target, qint64 minimum) {
        QFile tool(path);
        QVERIFY(tool.open(QIODevice::WriteOnly));
        QByteArray script = "#!/bin/sh\n";
        // An empty target gives a script that just succeeds, so a tool missing on this machine
        // still exists as a program. With exec, the real tool replaces the shell and its exit
        // status reaches the caller directly.
        script += target.isEmpty() ? QByteArray("exit 0\n") : "exec " + target.toUtf8() + " \"$@\"\n";
        script += '#';
        // The '#' above turns the padding into a comment the shell ignores. With a 37-byte script
        // and a minimum of 1000, 963 letters are added, and the final newline makes 1001 bytes. A
        // script already long enough gets no padding.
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
    // A type without an entry in the map yields an empty target and so the script that does
    // nothing.
    for (BinaryType type : allBinaryTypes())
        write(ToolFiles::program(binDir, type), installed.value(type), minimumBytes(type));
    // ffprobe is no key of the map above; it goes beside ffmpeg and has its own minimum size.
    write(ToolFiles::ffprobeBeside(ToolFiles::program(binDir, BinaryType::ffmpeg)),
          QStandardPaths::findExecutable(QStringLiteral("ffprobe")), ffprobeMinimumBytes());
}

void writeQuietPreferences(const QString& supportFolder, const QString& downloads)
{
    QVERIFY(QDir().mkpath(supportFolder));
    QFile preferences(QDir(supportFolder).filePath(QStringLiteral("preferences.json")));
    // Opening for writing truncates, so earlier preferences in this home are replaced, not merged.
    QVERIFY(preferences.open(QIODevice::WriteOnly));
    preferences.write(QStringLiteral(R"({"values": {"settings_download_path": "%1",
        "settings_use_platform_subfolders": false, "settings_auto_update_ytdlp": false,
        "settings_auto_clipboard_detection": false}})")
                          .arg(downloads)
                          .toUtf8());
}

ProcessEntryOptions quietAppOptions(const QTemporaryDir& dir)
{
    installToolLaunchers(supportFolderIn(dir));
    QDir().mkpath(dir.filePath(QStringLiteral("catalog")));
    return toollessAppOptions(dir, dir.filePath(QStringLiteral("catalog")));
}

ProcessEntryOptions toollessAppOptions(const QTemporaryDir& dir, const QString& catalog)
{
    const QString downloads = dir.filePath(QStringLiteral("Downloads"));
    QDir().mkpath(downloads);
    writeQuietPreferences(supportFolderIn(dir), downloads);
    // This changes the environment of the whole test process and stays set until another call
    // replaces it.
    qputenv("KORVEL_TOOLS_CATALOG", catalog.toUtf8());
    ProcessEntryOptions o;
    o.executableDir = qEnvironmentVariable("KORVEL_BIN_DIR");
    o.clock = std::make_shared<SystemClock>();
    o.timers = std::make_shared<QtTimerSource>();
    o.backend.origin = QStringLiteral("https://127.0.0.1:9"); // nothing answers there
    const QString base = dir.path();
    // The path is captured by value because the callback outlives this function. The folder itself
    // lasts as long as `dir`, which the caller must keep alive while the application runs. Any id
    // other than roaming data is answered with "/cache".
    o.knownFolders = [base](const QString& id) -> std::optional<QString> {
        return base + (id == QLatin1String(KnownFolder::roamingAppData) ? "/data" : "/cache");
    };
    o.engine = std::make_shared<NativeEngineStarter>();
    o.readSystemJournal = false;
    return o;
}

QString makeToolCatalog(const QString& folder)
{
    QProcess make;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Deno is left out wherever it is installed: the catalog is the same on every machine.
    environment.insert(QStringLiteral("KORVEL_DENO"), QDir(folder).filePath(QStringLiteral("no-deno")));
    make.setProcessEnvironment(environment);
    make.start(QStringLiteral("python3"),
               {qEnvironmentVariable("KORVEL_SOURCE_DIR") + QStringLiteral("/scripts/make-tool-catalog"), folder});
    // waitForFinished is false both when python3 cannot start and when five minutes pass.
    if (!make.waitForFinished(300000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
        return {};
    return folder;
}

QQuickItem* findItem(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    // A match that is not a quick item, such as the window itself, ends the search with null.
    if (root->objectName() == name)
        return qobject_cast<QQuickItem*>(root);
    if (auto* window = qobject_cast<QQuickWindow*>(root)) {
        if (QQuickItem* found = findItem(window->contentItem(), name))
            return found;
    }
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        // Walks the visual children depth first, so a match inside an earlier sibling wins over a
        // later sibling.
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findItem(child, name))
                return found;
    }
    return nullptr;
}

void shot(QQuickWindow* window, const QString& name)
{
    const QString folder = QStringLiteral("/tmp/shots/app/") + QGuiApplication::platformName();
    QDir().mkpath(folder);
    window->grabWindow().save(QStringLiteral("%1/%2.png").arg(folder, name));
}

QByteArray makeClip(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    // Both generated inputs are endless; "-t 3" ends the output. "-y" overwrites an earlier clip
    // without asking.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=15", "-f",
                  "lavfi", "-i", "sine=frequency=440", "-t", "3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                  "-shortest", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void serveClip(LocalHttpServer& server, const QString& folder, const std::string& pattern)
{
    const QByteArray clip = makeClip(folder);
    // On failure this returns before the server is started.
    QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the test clip");
    // The handler runs after this function has returned, so it shares ownership of the bytes.
    const auto body = std::make_shared<std::string>(clip.toStdString());
    server.server().Get(pattern, [body](const httplib::Request&, httplib::Response& res) {
        res.set_content(*body, "video/mp4");
    });
    server.start();
}

void typeUrlAndEnter(QQuickWindow* window, QQuickItem* field, const QString& url)
{
    // Key events are sent to the window, which passes them to the item with active focus.
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    for (const QChar c : url)
        QTest::keyClick(window, c.toLatin1());
    // Catches dropped keys, characters outside Latin-1 and text already in the field, before Enter
    // submits it.
    QCOMPARE(field->property("text").toString(), url);
    QTest::keyClick(window, Qt::Key_Return);
}

} // namespace korvel::test
