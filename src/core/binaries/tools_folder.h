#pragma once

#include "core/binaries/binary_type.h"

#include <QString>
#include <QStringList>

namespace korvel {

// The tools folder "bin" under the application support folder.
QString mediaToolsBinDir(const QString& supportFolder);

// Files kept beside a tool in the tools folder.
namespace ToolFiles {
QString program(const QString& binDir, BinaryType type);
QString versionNote(const QString& programPath);
QString managedVersion(const QString& binDir, BinaryType type);
// SHA-256 of the program taken when it was installed; stands in for a code signature.
QString digestRecord(const QString& programPath);
QString backup(const QString& programPath);
QString retiredPrefix(const QString& programPath);
QString pending(const QString& programPath);
QString replaceBackup(const QString& programPath);
QString ffprobeBeside(const QString& ffmpegPath);
QString stagedUpdates(const QString& binDir);
} // namespace ToolFiles

// Two alternatives for a URL on GitHub over HTTPS, none for any other URL.
QStringList githubMirrorChain(const QString& url);

} // namespace korvel
