#pragma once

#include "core/platform/timer_source.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class SettingsNotifier;

// The notice over the settings page: shown after every accepted write
// (hidden 1.4 s later) and every refused one (hidden 4 s later). Hiding
// keeps the kind, so the notice fades out as it was. Saves made before it
// exists are not replayed.
class SettingsSavedIndicator final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each visit by SettingsScreenServices")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
public:
    SettingsSavedIndicator(std::shared_ptr<SettingsNotifier> settings, std::shared_ptr<TimerSource> timers,
                           QObject* parent = nullptr);
    ~SettingsSavedIndicator() override;

    bool shown() const { return m_shown; }
    bool failed() const { return m_failed; }

Q_SIGNALS:
    void changed();

private:
    void show(bool failed);

    std::shared_ptr<SettingsNotifier> m_settings;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Handle> m_hide;
    bool m_shown = false;
    bool m_failed = false;
};

} // namespace korvel
