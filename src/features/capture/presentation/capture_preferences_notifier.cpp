/*
 * Holds the on/off choice in memory and keeps the store in step with it. The constructor starts a
 * load in the background, while setEnabled() publishes first and writes afterwards.
 * `m_loadSettled` settles the race between the two: whichever sets it first decides the value.
 */
#include "features/capture/presentation/capture_preferences_notifier.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

namespace korvel {

CapturePreferencesNotifier::CapturePreferencesNotifier(std::shared_ptr<CapturePreferencesStore> store,
                                                       QObject* parent)
    : StateNotifier(CapturePreferences{}, parent), m_store(std::move(store)) {
    detach(load(), this);
}

QCoro::Task<> CapturePreferencesNotifier::load() {
    const Lifetime life(this);
    const std::shared_ptr<CapturePreferencesStore> store = m_store;
    auto loaded = co_await caught(store->read());
    if (!life)
        co_return;
    // A failed read leaves the state as it is, and a value read after the user has already chosen
    // is dropped.
    if (loaded.isFailure())
        appLogger().warning(QStringLiteral("[CapturePrefs] initial load failed, keeping defaults"),
                            loaded.exceptionOrNull());
    else if (!m_loadSettled)
        setState(loaded.dataOrThrow());
    m_loadSettled = true;
}

QCoro::Task<bool> CapturePreferencesNotifier::setEnabled(bool enabled) {
    // Must be set before the wait below, or a load finishing during the write would put the old
    // stored value back.
    m_loadSettled = true;
    const CapturePreferences next = state().copyWith(enabled);
    setState(next);
    const std::shared_ptr<CapturePreferencesStore> store = m_store;
    auto written = co_await caught(store->write(next));
    if (written.isFailure()) {
        appLogger().error(QStringLiteral("[CapturePrefs] persist failed"), written.exceptionOrNull());
        co_return false;
    }
    co_return true;
}

} // namespace korvel
