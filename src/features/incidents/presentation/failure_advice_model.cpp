/*
 * Presents one card's advice state to QML and passes the card's actions on. The texts and flags
 * are computed from the shared state cell on each read, so the model keeps no copy that could go
 * stale. Showings go to the notifier, and the two buttons go to callbacks that may be unset.
 */
#include "features/incidents/presentation/failure_advice_model.h"

#include "features/incidents/domain/incident_screen_ports.h"
#include "features/incidents/presentation/incident_texts.h"

namespace korvel {

FailureAdviceModel::FailureAdviceModel(std::shared_ptr<StateCell<CardAdvice>> advice,
                                       std::shared_ptr<AdviceShownLog> notifier, QString downloadKey,
                                       QString errorCode, Actions actions, QObject* parent)
    : QObject(parent)
    , m_advice(std::move(advice))
    , m_notifier(std::move(notifier))
    , m_downloadKey(std::move(downloadKey))
    , m_errorCode(std::move(errorCode))
    , m_actions(std::move(actions))
{
    // One signal serves all the changing properties, since each of them derives from this cell.
    connect(m_advice.get(), &StateNotifierBase::stateChanged, this, &FailureAdviceModel::changed);
}

QString FailureAdviceModel::adviceText() const
{
    const std::optional<QString> id = m_advice->state().adviceId;
    // The qualification is needed: inside the class, the member adviceText hides the free function
    // of that name.
    return id ? korvel::adviceText(*id) : QString();
}

bool FailureAdviceModel::showMeHow() const
{
    const std::optional<QString> id = m_advice->state().adviceId;
    return id && adviceAction(*id) == AdviceAction::showMeHow;
}

void FailureAdviceModel::recordShown(const QString& adviceId, const QString& downloadKey, const QString& errorCode)
{
    // An empty id means the card shows no advice, so there is no showing to record.
    if (!adviceId.isEmpty())
        m_notifier->cardShown(adviceId, downloadKey, errorCode);
}

void FailureAdviceModel::talkToPerson()
{
    if (m_actions.talkToPerson)
        m_actions.talkToPerson();
}

void FailureAdviceModel::openHelp()
{
    const std::optional<QString> id = m_advice->state().adviceId;
    if (id && m_actions.openHelp)
        m_actions.openHelp(*id);
}

} // namespace korvel
