#include "core/binaries/tools_environment_ports.h"

namespace korvel {

EnvironmentAutoUpdateSetting::EnvironmentAutoUpdateSetting(const ToolsEnvironment& environment)
    : m_read(environment.autoUpdateYtdlp)
{
}

bool EnvironmentAutoUpdateSetting::enabled() const { return !m_read || m_read(); }

EnvironmentUsageEvents::EnvironmentUsageEvents(const ToolsEnvironment& environment)
    : m_track(environment.track)
{
}

void EnvironmentUsageEvents::track(const QString& name, const QVariantMap& properties)
{
    if (m_track)
        m_track(name, properties);
}

} // namespace korvel
