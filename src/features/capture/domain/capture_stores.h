#pragma once

#include "features/capture/domain/capture_preferences.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// Each store keeps one record as JSON text in the preference store; a read
// never fails and gives the record's default for anything it cannot use.

class CapturePreferencesStore {
public:
    virtual ~CapturePreferencesStore() = default;
    virtual QCoro::Task<CapturePreferences> read() = 0;
    // Throws AppException when the preference store refuses the write.
    virtual QCoro::Task<> write(CapturePreferences preferences) = 0;
};

class SnoozeStore {
public:
    virtual ~SnoozeStore() = default;
    virtual QCoro::Task<SnoozeState> read() = 0;
    // The inactive state removes the key. Throws AppException when the
    // preference store refuses.
    virtual QCoro::Task<> write(SnoozeState state) = 0;
};

class WindowPositionStore {
public:
    virtual ~WindowPositionStore() = default;
    virtual QCoro::Task<std::optional<WindowPosition>> read() = 0;
    // Whether the preference store kept it does not matter to the popup.
    virtual QCoro::Task<> write(WindowPosition position) = 0;
};

} // namespace korvel
