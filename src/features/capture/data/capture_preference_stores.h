#pragma once

#include "features/capture/domain/capture_stores.h"

#include <QString>
#include <memory>

namespace korvel {

class PreferenceStore;

class SharedPreferencesCapturePreferencesStore final : public CapturePreferencesStore {
public:
    static inline const QString kKey = QStringLiteral("floating_capture.preferences.v1");
    explicit SharedPreferencesCapturePreferencesStore(std::shared_ptr<PreferenceStore> store);
    QCoro::Task<CapturePreferences> read() override;
    QCoro::Task<> write(CapturePreferences preferences) override;

private:
    std::shared_ptr<PreferenceStore> m_store;
};

class SharedPreferencesSnoozeStore final : public SnoozeStore {
public:
    static inline const QString kKey = QStringLiteral("floating_capture.snooze_state.v1");
    explicit SharedPreferencesSnoozeStore(std::shared_ptr<PreferenceStore> store);
    QCoro::Task<SnoozeState> read() override;
    QCoro::Task<> write(SnoozeState state) override;

private:
    std::shared_ptr<PreferenceStore> m_store;
};

// The popup builds this one over its own engine's preference store.
class SharedPreferencesWindowPositionStore final : public WindowPositionStore {
public:
    static inline const QString kKey = QStringLiteral("floating_capture.window_position.v1");
    explicit SharedPreferencesWindowPositionStore(std::shared_ptr<PreferenceStore> store);
    QCoro::Task<std::optional<WindowPosition>> read() override;
    QCoro::Task<> write(WindowPosition position) override;

private:
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace korvel
