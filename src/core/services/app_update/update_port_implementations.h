#pragma once

#include "core/network/backend_dtos.h"
#include "core/network/state_cell.h"
#include "core/services/app_update/auto_update_ports.h"

#include <memory>
#include <optional>

namespace korvel {

class Clock;
class PreferenceStore;

// The ready package may be installed while it belongs to the current offer.
class CurrentOfferInstallAuthority final : public UpdateInstallAuthority {
public:
    explicit CurrentOfferInstallAuthority(
        std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> offer);

    bool allows(const UpdateState& state) const override;

private:
    std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> m_offer;
};

// The pending-install marker of the install acknowledgement in the preferences.
class PreferenceHandoffRecord final : public UpdateHandoffRecord {
public:
    PreferenceHandoffRecord(std::shared_ptr<PreferenceStore> preferences, QString runningVersion,
                            std::shared_ptr<const Clock> clock);

    QCoro::Task<> handoffStarted(QString version, QString source) override;

private:
    std::shared_ptr<PreferenceStore> m_preferences;
    QString m_runningVersion;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel
