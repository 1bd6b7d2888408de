/*
 * Keeps pending choices in a hash by execution id; storing under a known id replaces the earlier
 * choice, and reading returns a copy, so changes to it must be set again.
 */
#include "features/home/presentation/execution_control/pending_hero_choices.h"

namespace korvel {

std::optional<PendingHeroChoice> InMemoryPendingHeroChoices::get(const QString& executionId) const
{
    const auto found = m_choices.constFind(executionId);
    if (found == m_choices.cend())
        return std::nullopt;
    return *found;
}

void InMemoryPendingHeroChoices::set(const QString& executionId, PendingHeroChoice choice)
{
    m_choices.insert(executionId, std::move(choice));
}

void InMemoryPendingHeroChoices::erase(const QString& executionId) { m_choices.remove(executionId); }

} // namespace korvel
