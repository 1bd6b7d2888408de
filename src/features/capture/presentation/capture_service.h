#pragma once

#include "features/capture/domain/capture_preferences.h"
#include "features/capture/presentation/capture_side_effect.h"

#include <QCoroTask>
#include <QObject>
#include <stdexcept>

namespace korvel {

// A snooze that holds in memory but could not be stored.
class SnoozePersistenceException final : public std::runtime_error {
public:
    SnoozePersistenceException() : std::runtime_error("Snooze preference applies only for this session") {}
};

// Whether the main window has the focus; a query that throws counts as focused.
class MainWindowFocus {
public:
    virtual ~MainWindowFocus() = default;
    virtual bool isFocused() const = 0;
};

// The main window's side of floating capture: offers copied URLs in the
// popup and turns what the user does there into side effects.
class CaptureService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> dispose() = 0;
    virtual SnoozeState snoozeState() const = 0;
    // Throw SnoozePersistenceException when the snooze holds for this run only.
    virtual QCoro::Task<> snoozeFor(SnoozeDuration duration) = 0;
    virtual QCoro::Task<> resumeFromSnooze() = 0;
    virtual void resetCooldowns() = 0;
    virtual void allowDownloadRetry(const QString& url) = 0;
    virtual void setMainWindowForeground(bool foreground) = 0;

Q_SIGNALS:
    void sideEffect(const CaptureSideEffect& effect);
    void snoozeChanged(const SnoozeState& state);
};

} // namespace korvel
