/*
 * Keeps choices in a hash keyed by execution id, so an execution has at most one. A choice is put
 * first and may then receive its plan; readers get copies.
 */
#include "features/download_submission/domain/pending_hero_choices.h"

namespace korvel {

std::optional<PendingHeroChoice> PendingHeroChoices::find(const QString& executionId) const {
    const auto found = m_choices.constFind(executionId);
    if (found == m_choices.cend())
        return std::nullopt;
    // The caller gets a copy, so changing it leaves the pending entry as it was.
    return *found;
}

void PendingHeroChoices::put(const QString& executionId, PendingHeroChoice choice) {
    // A second put for the same id replaces the whole entry, including a plan already chosen.
    m_choices.insert(executionId, std::move(choice));
}

bool PendingHeroChoices::choosePlan(const QString& executionId, BatchDownloadPlan plan) {
    const auto found = m_choices.find(executionId);
    if (found == m_choices.end())
        return false;
    found->plan = std::move(plan);
    return true;
}

void PendingHeroChoices::remove(const QString& executionId) {
    m_choices.remove(executionId);
}

void PendingHeroChoices::clear() {
    m_choices.clear();
}

} // namespace korvel
