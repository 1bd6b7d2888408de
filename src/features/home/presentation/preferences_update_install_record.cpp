/*
 * Answers whether an install of the offered version is on record as not applied, by reading the
 * record from the preferences on each call, so nothing here can go stale.
 */
#include "features/home/presentation/preferences_update_install_record.h"

#include "core/services/app_update/update_install_ack_service.h"

namespace korvel {

PreferencesUpdateInstallRecord::PreferencesUpdateInstallRecord(std::weak_ptr<PreferenceStore> preferences,
                                                               QString runningVersion)
    : m_preferences(std::move(preferences))
    , m_runningVersion(std::move(runningVersion)) {}

bool PreferencesUpdateInstallRecord::notAppliedFor(const QString& version) const {
    // The weak pointer is locked for the length of the read; if the store has gone, there is no
    // record and the answer is false.
    const auto store = m_preferences.lock();
    const auto record =
        store ? UpdateInstallAckService::readNotApplied(store, m_runningVersion) : std::nullopt;
    return record && record->matchesOffer(version);
}

} // namespace korvel
