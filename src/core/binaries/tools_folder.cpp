/*
 * Builds the paths of the tools folder and of the files beside each program, and the mirror
 * addresses for GitHub downloads. Everything is plain string work: nothing checks that a file
 * exists or a mirror answers.
 */
#include "core/binaries/tools_folder.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {
// Public mirrors that serve GitHub release assets under their own host.
constexpr const char* githubMirrorPrefixes[] = {"https://ghfast.top/", "https://gh-proxy.com/"};
} // namespace

QString mediaToolsBinDir(const QString& supportFolder) { return QDir(supportFolder).filePath(QStringLiteral("bin")); }

QString ToolFiles::program(const QString& binDir, BinaryType type) { return QDir(binDir).filePath(executableName(type)); }
QString ToolFiles::versionNote(const QString& programPath) { return programPath + QStringLiteral(".version.json"); }
// Takes the folder and type, unlike its neighbours that append to a finished program path.
QString ToolFiles::managedVersion(const QString& binDir, BinaryType type)
{
    return program(binDir, type) + QStringLiteral(".managed-version");
}
// The suffix follows the whole file name, extension included: tool.exe gives tool.exe.sha256.
QString ToolFiles::digestRecord(const QString& programPath) { return programPath + QStringLiteral(".sha256"); }
QString ToolFiles::backup(const QString& programPath) { return programPath + QStringLiteral(".bak"); }
// Only the start of a name; the caller has to add the rest.
QString ToolFiles::retiredPrefix(const QString& programPath) { return programPath + QStringLiteral(".retired-"); }
QString ToolFiles::pending(const QString& programPath) { return programPath + QStringLiteral(".pending"); }
QString ToolFiles::replaceBackup(const QString& programPath) { return programPath + QStringLiteral(".replace-backup"); }
QString ToolFiles::ffprobeBeside(const QString& ffmpegPath)
{
    return QFileInfo(ffmpegPath).dir().filePath(ffprobeExecutableName());
}
QString ToolFiles::stagedUpdates(const QString& binDir) { return QDir(binDir).filePath(QStringLiteral(".update")); }

QStringList githubMirrorChain(const QString& url)
{
    // The match is exact and case-sensitive, so plain http or a GitHub subdomain gives an empty
    // list.
    if (!url.startsWith(QLatin1String("https://github.com/")))
        return {};
    QStringList chain;
    // The full URL, scheme included, goes after each prefix, in the order of the table.
    for (const char* prefix : githubMirrorPrefixes)
        chain << QString::fromLatin1(prefix) + url;
    return chain;
}

} // namespace korvel
