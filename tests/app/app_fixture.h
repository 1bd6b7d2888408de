#pragma once

#include <QByteArray>
#include <QString>
#include <string>

class QObject;
class QQuickItem;
class QQuickWindow;
class QTemporaryDir;

namespace korvel {
struct ProcessEntryOptions;
}

namespace korvel::test {

class LocalHttpServer;

// Where the application keeps its data when the roaming folder is "<dir>/data".
QString supportFolderIn(const QTemporaryDir& dir);
// The managed tools as thin launchers of the installed ones, padded past the
// size check with a trailing comment.
void installToolLaunchers(const QString& supportFolder);
// Preferences that save into `downloads` and keep the tools and the clipboard quiet.
void writeQuietPreferences(const QString& supportFolder, const QString& downloads);
// The whole application on the real engine, living in `dir`: quiet
// preferences saving into "<dir>/Downloads", the installed tools, an empty
// tool catalog and no backend.
ProcessEntryOptions quietAppOptions(const QTemporaryDir& dir);
// As quietAppOptions, on a home without tools whose catalog is `catalog`.
ProcessEntryOptions toollessAppOptions(const QTemporaryDir& dir, const QString& catalog);
// A local tools catalog in `folder` of the tools installed on this machine,
// made by scripts/make-tool-catalog without deno; empty when it could not.
QString makeToolCatalog(const QString& folder);
// The first item named `name` in the window or below the item, or null.
QQuickItem* findItem(QObject* root, const QString& name);
// Saves the window's picture under /tmp/shots/app/<platform plugin>, so
// "offscreen" and "xcb" runs keep their own.
void shot(QQuickWindow* window, const QString& name);
// A three-second clip that ffmpeg makes in `folder`; empty when it could not.
QByteArray makeClip(const QString& folder);
// Starts `server` serving a clip made in `folder` at the paths `pattern` matches.
void serveClip(LocalHttpServer& server, const QString& folder, const std::string& pattern);
// Focuses the home screen's URL field, types `url` into it and presses Enter.
void typeUrlAndEnter(QQuickWindow* window, QQuickItem* field, const QString& url);

} // namespace korvel::test
