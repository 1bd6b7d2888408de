#include "features/settings/presentation/settings_quality_fallback.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "features/settings/domain/settings_catalog.h"

#include <QPointer>
#include <stdexcept>

namespace korvel {

SettingsQualityFallback::SettingsQualityFallback(std::shared_ptr<PreferenceStore> preferences,
                                                 std::function<bool()> read, std::function<void()> invalidate,
                                                 QObject* parent)
    : QObject(parent)
    , m_preferences(std::move(preferences))
    , m_read(std::move(read))
    , m_invalidate(std::move(invalidate))
{
    if (!m_preferences || !m_read || !m_invalidate)
        throw std::invalid_argument("SettingsQualityFallback needs the store, a reader and an invalidation");
}

QCoro::Task<> SettingsQualityFallback::toggle()
{
    QPointer<SettingsQualityFallback> self(this);
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto writing = preferences->setBool(Settings::qualityFallbackEnabled.key, !on());
    co_await std::move(writing);
    if (!self)
        co_return;
    m_invalidate();
    Q_EMIT changed();
}

QCoro::Task<> SettingsQualityFallback::reset()
{
    QPointer<SettingsQualityFallback> self(this);
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto removing = preferences->remove(Settings::qualityFallbackEnabled.key);
    const bool removed = co_await std::move(removing);
    auto reloading = preferences->reload();
    co_await std::move(reloading);
    if (self) {
        m_invalidate();
        Q_EMIT changed();
    }
    if (!removed)
        throw std::runtime_error("Storage refused the quality fallback reset");
}

void SettingsQualityFallback::flip()
{
    detach(toggle(), this);
}

} // namespace korvel
