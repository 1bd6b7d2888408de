/*
 * Makes the desktop start this program for links of a scheme. registerUriScheme settles the
 * folders, writes a desktop entry unless installedDesktopEntry finds one from a package, and then
 * names that entry as the default in mimeapps.list. The text of both files is built in memory
 * first, by desktopEntry with desktopExecLine and by withDefaultHandler, and handed to
 * writeFileDurably. Registering again with the same values gives the same text.
 */
#include "core/platform/desktop/uri_scheme_registration.h"

#include "core/utils/files/durable_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvel {
namespace {

const QString kDefaultsSection = QStringLiteral("[Default Applications]");

// The file's lines with "<mime>=<entry>" as the one value of the key in the
// defaults section, which is added when missing.
QString withDefaultHandler(const QString& existing, const QString& mime, const QString& entry)
{
    QStringList lines = existing.split(QLatin1Char('\n'));
    // Text ending in a newline splits into one empty item too many; kept, it would add a blank
    // line on every registration. Empty text becomes an empty list here.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString assignment = mime + QLatin1Char('=') + entry;
    int section = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == kDefaultsSection) {
            section = i;
            break;
        }
    }
    // Empty text gives just the section line and the assignment; other text gets a blank line
    // before the new section.
    if (section < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(kDefaultsSection);
        lines.append(assignment);
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // One past the section's last line: the next header, or the end of the file. The same key in
    // other sections is left alone.
    int end = section + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('[')))
        ++end;
    bool replaced = false;
    for (int i = section + 1; i < end; ++i) {
        const QString key = lines[i].section(QLatin1Char('='), 0, 0).trimmed();
        if (key != mime)
            continue;
        // The first line with the key takes the new value and further ones go. Both i and end step
        // back, since the following lines move up by one and the next must still be looked at.
        if (replaced) {
            lines.removeAt(i--);
            --end;
        } else {
            lines[i] = assignment;
            replaced = true;
        }
    }
    if (!replaced) {
        // Steps back over blank lines so the assignment joins the section's entries and the gap
        // before the next header stays.
        int at = end;
        while (at > section + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, assignment);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A missing file reads as empty text, from which withDefaultHandler builds a new one.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString desktopEntry(const UriSchemeRegistration& registration)
{
    const QString mime = QStringLiteral("x-scheme-handler/") + registration.scheme;
    // All four values are filled in by one arg call, which does not search inserted text for
    // markers; chained calls could replace a "%3" that came in with a name or path.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "NoDisplay=false\n"
                          "Categories=Network;FileTransfer;\n"
                          "StartupWMClass=%3\n"
                          "MimeType=%4;\n")
        .arg(registration.displayName, desktopExecLine(registration.executable), registration.applicationId, mime);
}

QString desktopExecLine(const QString& executable)
{
    // Inside the quotes, the characters the shell would read are escaped
    // with a backslash; then every backslash is doubled as desktop entry
    // strings require, and "%" becomes "%%" so it is not a field code.
    QString quoted;
    // For /opt/a$b this loop gives /opt/a\$b, and the doubling below /opt/a\\$b. A backslash in
    // the path ends up as four. The enclosing quotes are added last and so stay unescaped.
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + quoted + QStringLiteral("\" %u");
}

QString linkHandlerExecutable()
{
    // Inside an AppImage the running executable lies in a temporary mount that is gone after exit,
    // so the entry must name the image file itself.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty() && QFile::exists(appImage))
        return appImage;
    return QCoreApplication::applicationFilePath();
}

QString installedDesktopEntry(const QString& executable, const QString& applicationId, QStringList dataDirs)
{
    if (dataDirs.isEmpty()) {
        dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (dataDirs.isEmpty())
            dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    }
    // The program lies in <prefix>/libexec/<name>/; its entry in <prefix>/share/applications.
    const QString share = QDir::cleanPath(QFileInfo(executable).absolutePath() + QStringLiteral("/../../share"));
    for (const QString& dir : dataDirs) {
        // Cleaned as well, so "/usr/share/" with its trailing slash still matches.
        if (QDir::cleanPath(dir) != share)
            continue;
        const QString entry =
            QDir(share).filePath(QStringLiteral("applications/") + applicationId + QStringLiteral(".desktop"));
        if (QFileInfo(entry).isFile())
            return entry;
    }
    return {};
}

void registerUriScheme(const UriSchemeRegistration& registration, QString dataHome, QString configHome,
                       const QStringList& dataDirs)
{
    if (dataHome.isEmpty())
        dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (configHome.isEmpty())
        configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString applications = QDir(dataHome).filePath(QStringLiteral("applications"));
    QDir().mkpath(applications);
    QDir().mkpath(configHome);

    const QString entryName = registration.applicationId + QStringLiteral(".desktop");
    // An installed package's own entry is the one; a copy in the user's
    // folder would shadow it.
    if (installedDesktopEntry(registration.executable, registration.applicationId, dataDirs).isEmpty())
        writeFileDurably(QDir(applications).filePath(entryName), desktopEntry(registration).toUtf8());

    const QString mimeApps = QDir(configHome).filePath(QStringLiteral("mimeapps.list"));
    const QString mime = QStringLiteral("x-scheme-handler/") + registration.scheme;
    // Written last: if writing the entry throws, the list is not touched and does not point to an
    // entry that was never made.
    writeFileDurably(mimeApps, withDefaultHandler(readText(mimeApps), mime, entryName).toUtf8());
}

} // namespace korvel
