#pragma once

#include <QString>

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
// The folders are the XDG data and config homes unless given. Throws
// FileSystemException when a file cannot be written.
void registerUriScheme(const UriSchemeRegistration& registration, QString dataHome = {}, QString configHome = {});

// The Exec value for the program and one link argument, quoted and escaped as
// desktop entries require.
QString desktopExecLine(const QString& executable);

// The program that should receive links: the AppImage when running from one,
// else this executable.
QString linkHandlerExecutable();

} // namespace korvel
