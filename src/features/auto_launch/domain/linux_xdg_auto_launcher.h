#pragma once

#include "features/auto_launch/domain/auto_launch_service.h"

#include <QProcessEnvironment>

namespace korvel {

// Launch at login on XDG desktops: a desktop entry in the user's autostart
// folder. The whole expected entry is kept, so an entry another version or
// the user left there reads as not registered and `enable` writes it anew.
class LinuxXdgAutoLauncher final : public AutoLaunchService {
public:
    explicit LinuxXdgAutoLauncher(QProcessEnvironment environment);

    QCoro::Task<> initialize(QString appIdentifier, QString appName, QString appPath, QStringList args) override;
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<bool> enable() override;
    QCoro::Task<bool> disable() override;

    // An Exec token as the desktop entry format reads it: "%" doubled, and
    // quoted when it holds a blank or a character a shell would act on. A
    // NUL, line feed or carriage return fails with std::invalid_argument.
    static QString escapeExecToken(const QString& value);
    // The entry's text for these values, every line ended by a line feed.
    static QString buildDesktopEntry(const QString& appName, const QString& appPath, const QStringList& args);

    QString registrationFile() const { return m_registrationFile; }

private:
    void requireInitialized(const char* operation) const;
    QString autostartFolder() const;

    QProcessEnvironment m_environment;
    bool m_initialized = false;
    QString m_registrationFile;
    QString m_contents;
};

} // namespace korvel
