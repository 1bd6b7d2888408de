/*
 * Declares three stores that keep capture records in a preference store. The template base derives
 * from the port it is given, so a concrete store both implements that port and inherits the shared
 * pointer; what it adds is a key and the read and write pair.
 */
#pragma once

#include "features/capture/domain/capture_stores.h"

#include <QString>
#include <memory>

namespace korvel {

class PreferenceStore;

// One of the capture's records, kept as JSON text under its own key of the
// preference store.
template <class Port> class PreferenceRecordStore : public Port {
public:
    explicit PreferenceRecordStore(std::shared_ptr<PreferenceStore> store)
        : m_store(std::move(store)) {}

protected:
    // Protected so that write can copy it before it suspends.
    std::shared_ptr<PreferenceStore> m_store;
};

class SharedPreferencesCapturePreferencesStore final : public PreferenceRecordStore<CapturePreferencesStore> {
public:
    // Saved records are found by this text alone, so another value here makes read return the
    // default for data stored earlier.
    static inline const QString kKey = QStringLiteral("floating_capture.preferences.v1");
    using PreferenceRecordStore::PreferenceRecordStore;
    QCoro::Task<CapturePreferences> read() override;
    QCoro::Task<> write(CapturePreferences preferences) override;
};

class SharedPreferencesSnoozeStore final : public PreferenceRecordStore<SnoozeStore> {
public:
    static inline const QString kKey = QStringLiteral("floating_capture.snooze_state.v1");
    using PreferenceRecordStore::PreferenceRecordStore;
    QCoro::Task<SnoozeState> read() override;
    QCoro::Task<> write(SnoozeState state) override;
};

class SharedPreferencesWindowPositionStore final : public PreferenceRecordStore<WindowPositionStore> {
public:
    static inline const QString kKey = QStringLiteral("floating_capture.window_position.v1");
    using PreferenceRecordStore::PreferenceRecordStore;
    QCoro::Task<std::optional<WindowPosition>> read() override;
    QCoro::Task<> write(WindowPosition position) override;
};

} // namespace korvel
