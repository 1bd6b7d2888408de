#pragma once

#include "core/binaries/tool_providers.h"
#include "core/binaries/ytdlp_update_ports.h"
#include "core/services/analytics/usage_events.h"

namespace korvel {

// The yt-dlp auto-update setting the tools environment reads; on when the
// environment has none.
class EnvironmentAutoUpdateSetting final : public YtdlpAutoUpdateSetting {
public:
    explicit EnvironmentAutoUpdateSetting(const ToolsEnvironment& environment);

    bool enabled() const override;

private:
    std::function<bool()> m_read;
};

// Usage events through the tools environment's sink; dropped when it has none.
class EnvironmentUsageEvents final : public UsageEvents {
public:
    explicit EnvironmentUsageEvents(const ToolsEnvironment& environment);

    void track(const QString& name, const QVariantMap& properties) override;

private:
    std::function<void(const QString&, const QVariantMap&)> m_track;
};

} // namespace korvel
