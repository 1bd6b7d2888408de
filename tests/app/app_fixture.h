#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

namespace korvel::test {

// Where the application keeps its data when the roaming folder is "<dir>/data".
QString supportFolderIn(const QTemporaryDir& dir);
// The managed tools as thin launchers of the installed ones, padded past the
// size check with a trailing comment.
void installToolLaunchers(const QString& supportFolder);
// Preferences that save into `downloads` and keep the tools and the clipboard quiet.
void writeQuietPreferences(const QString& supportFolder, const QString& downloads);
// A three-second clip that ffmpeg makes in `folder`; empty when it could not.
QByteArray makeClip(const QString& folder);

} // namespace korvel::test
