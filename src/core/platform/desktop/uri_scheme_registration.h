#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// What the desktop needs to open the brand's links with this program.
struct UriSchemeRegistration {
    QString applicationId; // names the desktop entry: "<id>.desktop"
    QString displayName;
    QString scheme;
    QString executable; // the program to start, written quoted into Exec
};

// Registers the scheme the freedesktop way: a desktop entry in the user's
// applications folder that declares "x-scheme-handler/<scheme>", and that
// entry as the default handler in the user's mimeapps.list (every other line
// kept). Both files are written to a temporary file and renamed into place.
// An installed package brings its entry (installedDesktopEntry): then only
// the default handler is written. The folders are the XDG data and config
// homes and data folders unless given. Throws FileSystemException when a file
// cannot be written.
void registerUriScheme(const UriSchemeRegistration& registration, QString dataHome = {}, QString configHome = {},
                       const QStringList& dataDirs = {});

// The desktop entry written for the registration. The installed packages
// carry the same entry with "korvel" on the PATH as the program.
QString desktopEntry(const UriSchemeRegistration& registration);

// The entry "<id>.desktop" that the executable's installation put where the
// desktop reads entries (its <prefix>/share is one of `dataDirs`, by default
// XDG_DATA_DIRS or /usr/local/share and /usr/share); empty when it has none.
QString installedDesktopEntry(const QString& executable, const QString& applicationId, QStringList dataDirs = {});

// The Exec value for the program and one link argument, quoted and escaped as
// desktop entries require.
QString desktopExecLine(const QString& executable);

// The program that should receive links: the AppImage when running from one,
// else this executable.
QString linkHandlerExecutable();

} // namespace korvel
