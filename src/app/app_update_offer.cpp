/*
 * Turns the latest update answer into one flag for QML: each change of the shared cell is passed
 * on as availableChanged, and available() reads the cell afresh.
 */
#include "app/app_update_offer.h"

namespace korvel {

AppUpdateOffer::AppUpdateOffer(std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> latest,
                               QObject* parent)
    : QObject(parent)
    , m_latest(std::move(latest))
{
    connect(m_latest.get(), &StateNotifierBase::stateChanged, this, &AppUpdateOffer::availableChanged);
}

bool AppUpdateOffer::available() const
{
    const auto& answer = m_latest->state();
    // No answer yet reads as false.
    return answer && answer->updateAvailable && !answer->isMandatory;
}

} // namespace korvel
