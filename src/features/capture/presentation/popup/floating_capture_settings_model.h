#pragma once

#include "core/platform/clock.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class CaptureLifecycleController;
class CapturePreferencesNotifier;
class CaptureService;
class CaptureSnoozeStream;
class SnackBarHost;

// The settings card of floating capture: the switch, whether capture runs
// or is snoozed, a resume from the snooze and a reset of the cooldowns. It
// keeps nothing of its own; what failed to save is said on the snack bar,
// other failures are logged.
class FloatingCaptureSettingsModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings screen's services")
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool snoozed READ snoozed NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY changed)
public:
    struct Parts {
        std::shared_ptr<CapturePreferencesNotifier> preferences;
        std::shared_ptr<CaptureSnoozeStream> snooze;
        std::shared_ptr<CaptureLifecycleController> lifecycle;
        std::shared_ptr<CaptureService> service;
        std::shared_ptr<SnackBarHost> notices;
        std::shared_ptr<const Clock> clock;
    };
    explicit FloatingCaptureSettingsModel(Parts parts, QObject* parent = nullptr);

    bool enabled() const;
    bool snoozed() const;
    bool running() const;
    QString statusText() const;
    QString statusIcon() const;

    Q_INVOKABLE void setEnabled(bool enabled);
    Q_INVOKABLE void resume();
    Q_INVOKABLE void resetCooldowns();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> switchTo(bool enabled);
    QCoro::Task<> resumeNow();

    Parts m_parts;
    // Until the stream tells a snooze, the service's own is shown.
    bool m_streamHeard = false;
};

} // namespace korvel
