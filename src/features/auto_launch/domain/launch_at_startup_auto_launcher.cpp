#include "features/auto_launch/domain/launch_at_startup_auto_launcher.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"

#include <stdexcept>

namespace korvel {

LaunchAtStartupAutoLauncher::LaunchAtStartupAutoLauncher(std::shared_ptr<LaunchAtStartupFacility> facility)
    : m_facility(std::move(facility))
{
}

bool LaunchAtStartupAutoLauncher::isWindowsMsixPath(const QString& appIdentifier, const QString& appPath)
{
    const QString path = appPath.toLower();
    return path.contains(QStringLiteral("windowsapps")) && path.contains(appIdentifier.toLower());
}

QString LaunchAtStartupAutoLauncher::quoteWindowsExecutable(const QString& appPath)
{
    const QString path = appPath.trimmed();
    if (path.size() > 1 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        return path;
    return QLatin1Char('"') + path + QLatin1Char('"');
}

QCoro::Task<> LaunchAtStartupAutoLauncher::initialize(QString appIdentifier, QString appName, QString appPath,
                                                      QStringList args)
{
    if (m_initialized) {
        appLogger().warning(QStringLiteral("[AutoLaunch] initialize() called twice — ignoring"));
        co_return;
    }
    const QString id = appIdentifier.trimmed();
    const bool packaged = !id.isEmpty() && isWindowsMsixPath(id, appPath);
    const QString executable = packaged ? appPath.trimmed() : quoteWindowsExecutable(appPath);
    m_facility->setup(appName, executable, args, id);
    m_initialized = true;
    appLogger().info(QStringLiteral("[AutoLaunch] initialized for app=") + appName);
}

void LaunchAtStartupAutoLauncher::requireInitialized(const char* operation) const
{
    if (!m_initialized)
        throw std::logic_error(std::string("AutoLaunchService.") + operation
                               + "() called before initialize() — call initialize(appName, appPath) first.");
}

QCoro::Task<bool> LaunchAtStartupAutoLauncher::isEnabled()
{
    requireInitialized("isEnabled");
    const std::shared_ptr<LaunchAtStartupFacility> facility = m_facility;
    auto asking = facility->isEnabled();
    const Caught<bool> enabled = co_await caught(std::move(asking));
    if (enabled.isFailure())
        appLogger().error(QStringLiteral("[AutoLaunch] isEnabled() failed"), LogError(enabled.exceptionOrNull()));
    co_return enabled.dataOrThrow();
}

QCoro::Task<bool> LaunchAtStartupAutoLauncher::enable()
{
    requireInitialized("enable");
    auto switching = switchFacility(true);
    co_return co_await std::move(switching);
}

QCoro::Task<bool> LaunchAtStartupAutoLauncher::disable()
{
    requireInitialized("disable");
    auto switching = switchFacility(false);
    co_return co_await std::move(switching);
}

QCoro::Task<bool> LaunchAtStartupAutoLauncher::switchFacility(bool on)
{
    const std::shared_ptr<LaunchAtStartupFacility> facility = m_facility;
    const QString operation = on ? QStringLiteral("enable()") : QStringLiteral("disable()");
    // Chosen in a variable: GCC 12 mishandles a choice between two tasks
    // inside an awaited expression.
    auto switching = on ? facility->enable() : facility->disable();
    const Caught<bool> switched = co_await caught(std::move(switching));
    if (switched.isFailure()) {
        appLogger().error(QStringLiteral("[AutoLaunch] ") + operation + QStringLiteral(" failed"),
                          LogError(switched.exceptionOrNull()));
        co_return false;
    }
    const bool done = switched.dataOrThrow();
    appLogger().info(QStringLiteral("[AutoLaunch] ") + operation + QStringLiteral(" → ")
                     + (done ? QStringLiteral("true") : QStringLiteral("false")));
    co_return done;
}

} // namespace korvel
