#pragma once

#include "core/providers/state_notifier.h"
#include "features/capture/domain/capture_stores.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

// Whether floating capture is on, for the screens. It starts on and loads
// the stored choice at once; a choice the user made meanwhile wins over the
// loaded one. It starts and stops nothing itself.
class CapturePreferencesNotifier final : public StateNotifier<CapturePreferences> {
    Q_OBJECT
public:
    explicit CapturePreferencesNotifier(std::shared_ptr<CapturePreferencesStore> store, QObject* parent = nullptr);

    // Publishes at once and gives whether the store kept it; a refused write
    // keeps the value for this run.
    QCoro::Task<bool> setEnabled(bool enabled);

private:
    QCoro::Task<> load();

    std::shared_ptr<CapturePreferencesStore> m_store;
    bool m_loadSettled = false;
};

} // namespace korvel
