#pragma once

#include "features/auto_launch/domain/auto_launch_service.h"

#include <QProcessEnvironment>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class ToolProcessRunner;

// launchctl's enable state of a per-user agent.
class MacOsLaunchAgentControl {
public:
    virtual ~MacOsLaunchAgentControl() = default;
    virtual QCoro::Task<bool> isDisabled(QString label) = 0;
    virtual QCoro::Task<> setDisabled(bool disabled, QString label) = 0;
};

// The control through "/usr/bin/id" and "/bin/launchctl" in the user's GUI domain.
class ProcessMacOsLaunchAgentControl final : public MacOsLaunchAgentControl {
public:
    explicit ProcessMacOsLaunchAgentControl(std::shared_ptr<ToolProcessRunner> runner);

    QCoro::Task<bool> isDisabled(QString label) override;
    QCoro::Task<> setDisabled(bool disabled, QString label) override;

private:
    QCoro::Task<QString> userDomain();

    std::shared_ptr<ToolProcessRunner> m_runner;
};

// The application runner's method channels: the answer of one method call.
using LaunchAgentMethodChannel =
    std::function<QCoro::Task<QVariant>(QString channel, QString method, QVariantMap arguments)>;

// Launch at login on macOS: a per-user LaunchAgent property list, enabled
// with launchctl and attributed to the application bundle.
class MacOsLaunchAgentAutoLauncher final : public AutoLaunchService {
public:
    MacOsLaunchAgentAutoLauncher(QProcessEnvironment environment, std::shared_ptr<MacOsLaunchAgentControl> control,
                                 LaunchAgentMethodChannel channel);

    QCoro::Task<> initialize(QString appIdentifier, QString appName, QString appPath, QStringList args) override;
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<bool> enable() override;
    QCoro::Task<bool> disable() override;

    QString label() const { return m_agent.label; }
    QString registrationFile() const { return m_agent.file; }

    // What the agent is, fixed at initialize.
    struct Agent {
        QString label;
        std::optional<QString> bundleIdentifier;
        QString folder;
        QString file;
        QStringList programArguments;
    };

private:
    void requireInitialized(const char* operation) const;

    QProcessEnvironment m_environment;
    std::shared_ptr<MacOsLaunchAgentControl> m_control;
    LaunchAgentMethodChannel m_channel;
    bool m_initialized = false;
    Agent m_agent;
};

} // namespace korvel
