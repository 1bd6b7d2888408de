#include "features/settings/presentation/settings_saved_indicator.h"

#include "features/settings/presentation/settings_notifier.h"

namespace korvel {

namespace {
constexpr Microseconds savedFor = std::chrono::milliseconds(1400);
constexpr Microseconds failedFor = std::chrono::seconds(4);
} // namespace

SettingsSavedIndicator::SettingsSavedIndicator(std::shared_ptr<SettingsNotifier> settings,
                                               std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_timers(std::move(timers))
{
    if (!m_settings || !m_timers)
        throw std::invalid_argument("SettingsSavedIndicator needs the settings and a timer source");
    connect(m_settings.get(), &SettingsNotifier::savedMarkerChanged, this, [this] { show(false); });
    connect(m_settings.get(), &SettingsNotifier::saveFailedMarkerChanged, this, [this] { show(true); });
}

// The pending hide goes with the indicator, so it never fires on a gone view.
SettingsSavedIndicator::~SettingsSavedIndicator() = default;

void SettingsSavedIndicator::show(bool failed)
{
    m_hide.reset();
    if (!m_shown || m_failed != failed) {
        m_shown = true;
        m_failed = failed;
        Q_EMIT changed();
    }
    m_hide = m_timers->singleShot(failed ? failedFor : savedFor, [this] {
        m_hide.reset();
        m_shown = false;
        Q_EMIT changed();
    });
}

} // namespace korvel
