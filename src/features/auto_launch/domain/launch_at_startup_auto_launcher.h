#pragma once

#include "features/auto_launch/domain/auto_launch_service.h"

#include <memory>

namespace korvel {

// The system's own launch-at-login facility, one per process: set up with
// the name, the executable text, the arguments and the package name, then
// asked, switched on and off.
class LaunchAtStartupFacility {
public:
    virtual ~LaunchAtStartupFacility() = default;
    virtual void setup(const QString& appName, const QString& executable, const QStringList& args,
                       const QString& packageName) = 0;
    virtual QCoro::Task<bool> isEnabled() = 0;
    virtual QCoro::Task<bool> enable() = 0;
    virtual QCoro::Task<bool> disable() = 0;
};

// Launch at login through the system's facility, with the executable quoted
// as its command line needs it; a packaged install gives its path unquoted.
class LaunchAtStartupAutoLauncher final : public AutoLaunchService {
public:
    explicit LaunchAtStartupAutoLauncher(std::shared_ptr<LaunchAtStartupFacility> facility);

    QCoro::Task<> initialize(QString appIdentifier, QString appName, QString appPath, QStringList args) override;
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<bool> enable() override;
    QCoro::Task<bool> disable() override;

    // The lower-cased path lies under "windowsapps" and names the identifier.
    static bool isWindowsMsixPath(const QString& appIdentifier, const QString& appPath);
    // The trimmed path in double quotes, unless it already has them.
    static QString quoteWindowsExecutable(const QString& appPath);

private:
    void requireInitialized(const char* operation) const;
    QCoro::Task<bool> switchFacility(bool on);

    std::shared_ptr<LaunchAtStartupFacility> m_facility;
    bool m_initialized = false;
};

} // namespace korvel
