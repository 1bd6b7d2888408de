#include "features/auto_launch/domain/linux_xdg_auto_launcher.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/worker.h"
#include "features/auto_launch/domain/auto_launch_identifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace korvel {

namespace {

QString escapeDesktopStringValue(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return value;
}

bool xdgEntryMatches(const QString& path, const QString& contents)
{
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Could not read " + path + ": " + file.errorString()).toStdString());
    return file.readAll() == contents.toUtf8();
}

} // namespace

LinuxXdgAutoLauncher::LinuxXdgAutoLauncher(QProcessEnvironment environment)
    : m_environment(std::move(environment))
{
}

QString LinuxXdgAutoLauncher::escapeExecToken(const QString& value)
{
    if (value.contains(QChar(u'\0')) || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw std::invalid_argument("value: contains a control character");
    QString token = value;
    token.replace(QLatin1Char('%'), QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    const bool needsQuotes = std::any_of(token.cbegin(), token.cend(), [](QChar c) { return reserved.contains(c); });
    if (!needsQuotes)
        return token;
    token.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    token.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    token.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    token.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return QLatin1Char('"') + token + QLatin1Char('"');
}

QString LinuxXdgAutoLauncher::buildDesktopEntry(const QString& appName, const QString& appPath, const QStringList& args)
{
    QStringList exec{escapeExecToken(appPath.trimmed())};
    for (const QString& arg : args)
        exec << escapeExecToken(arg);
    const QString name = escapeDesktopStringValue(appName);
    const QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Version=1.0"),
        QStringLiteral("Name=") + name,
        QStringLiteral("Comment=Start ") + name + QStringLiteral(" for scheduled livestream monitoring"),
        // The Exec value is a string value too: its quoting is read after the
        // string's own escapes, so each of its backslashes is escaped again.
        QStringLiteral("Exec=") + escapeDesktopStringValue(exec.join(QLatin1Char(' '))),
        QStringLiteral("StartupNotify=false"),
        QStringLiteral("Terminal=false"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString LinuxXdgAutoLauncher::autostartFolder() const
{
    const QString configHome = m_environment.value(QStringLiteral("XDG_CONFIG_HOME")).trimmed();
    if (!configHome.isEmpty() && QDir::isAbsolutePath(configHome))
        return QDir(configHome).filePath(QStringLiteral("autostart"));
    const QString home = m_environment.value(QStringLiteral("HOME")).trimmed();
    if (home.isEmpty())
        throw std::runtime_error("HOME is unavailable for XDG autostart setup");
    return QDir(home).filePath(QStringLiteral(".config/autostart"));
}

QCoro::Task<> LinuxXdgAutoLauncher::initialize(QString appIdentifier, QString appName, QString appPath,
                                               QStringList args)
{
    if (m_initialized)
        co_return;
    const QString id = safeAutoLaunchIdentifier(appIdentifier);
    const QString path = absoluteAutoLaunchPath(appPath);
    const QString folder = autostartFolder();
    m_registrationFile = QDir(folder).filePath(id + QStringLiteral(".desktop"));
    m_contents = buildDesktopEntry(appName, path, args);
    m_initialized = true;
}

void LinuxXdgAutoLauncher::requireInitialized(const char* operation) const
{
    if (!m_initialized)
        throw std::logic_error(std::string("LinuxXdgAutoLauncher.") + operation + " called before initialize");
}

QCoro::Task<bool> LinuxXdgAutoLauncher::isEnabled()
{
    requireInitialized("isEnabled");
    auto check = [path = m_registrationFile, contents = m_contents] { return xdgEntryMatches(path, contents); };
    auto reading = runOnWorker(std::move(check));
    co_return co_await std::move(reading);
}

QCoro::Task<bool> LinuxXdgAutoLauncher::enable()
{
    requireInitialized("enable");
    auto write = [path = m_registrationFile, contents = m_contents] {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error(("Could not create the folder of " + path).toStdString());
        writeFileDurably(path, contents.toUtf8());
        return xdgEntryMatches(path, contents);
    };
    auto writing = runOnWorker(std::move(write));
    co_return co_await std::move(writing);
}

QCoro::Task<bool> LinuxXdgAutoLauncher::disable()
{
    requireInitialized("disable");
    auto remove = [path = m_registrationFile] { return removeAutoLaunchFile(path); };
    auto removing = runOnWorker(std::move(remove));
    co_return co_await std::move(removing);
}

} // namespace korvel
