#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class SettingsNotifier;
class SettingsSavedIndicator;
class SettingsScreenController;
class SettingsSectionRequest;
class TimerSource;

// What the settings screen needs from the container, held for as long as
// the shell lives; each visit takes its own controller and saved indicator,
// which QML owns and drops with the screen.
class SettingsScreenServices final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell")
    Q_PROPERTY(korvel::SettingsNotifier* settings READ settings CONSTANT)
public:
    SettingsScreenServices(std::shared_ptr<SettingsNotifier> settings, std::shared_ptr<SettingsSectionRequest> request,
                           std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);
    ~SettingsScreenServices() override;

    SettingsNotifier* settings() const { return m_settings.get(); }
    Q_INVOKABLE korvel::SettingsScreenController* openScreen() const;
    Q_INVOKABLE korvel::SettingsSavedIndicator* savedIndicator() const;

private:
    std::shared_ptr<SettingsNotifier> m_settings;
    std::shared_ptr<SettingsSectionRequest> m_request;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace korvel
