/*
 * Answers two questions of the updater from state shared with the rest of the application: whether
 * a package may be installed, and what to record when a hand-off begins. The offer cell is read
 * anew on every check, so a changed offer counts at once.
 */
#include "core/services/app_update/update_port_implementations.h"

#include "core/platform/clock.h"
#include "core/services/app_update/auto_update_notifier.h"
#include "core/services/app_update/update_install_ack_service.h"

namespace korvel {

CurrentOfferInstallAuthority::CurrentOfferInstallAuthority(
    std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> offer)
    : m_offer(std::move(offer)) {}

bool CurrentOfferInstallAuthority::allows(const UpdateState& state) const {
    return hasCurrentUpdateInstallAuthority(state, m_offer->state());
}

PreferenceHandoffRecord::PreferenceHandoffRecord(std::shared_ptr<PreferenceStore> preferences,
                                                 QString runningVersion, std::shared_ptr<const Clock> clock)
    : m_preferences(std::move(preferences))
    , m_runningVersion(std::move(runningVersion))
    , m_clock(std::move(clock)) {}

QCoro::Task<> PreferenceHandoffRecord::handoffStarted(QString version, QString source) {
    // Both texts are QString and the two signatures order them differently: source goes before
    // version here, so a swap would still compile.
    return UpdateInstallAckService::markHandoffStarted(m_preferences, m_runningVersion, std::move(source),
                                                       std::move(version), m_clock->now());
}

} // namespace korvel
