/*
 * Copies of a scope share one id set, so clear() on one empties them together; a
 * default-constructed scope has no set and contains nothing.
 */
#include "core/services/work_admission/recovery_scope.h"

namespace korvel {

RecoveryScope::RecoveryScope(QSet<qint64> downloadIds)
    : m_ids(std::make_shared<QSet<qint64>>(std::move(downloadIds)))
{
}

bool RecoveryScope::contains(std::optional<qint64> downloadId) const
{
    return downloadId && m_ids && m_ids->contains(*downloadId);
}

void RecoveryScope::clear()
{
    if (m_ids)
        m_ids->clear();
}

} // namespace korvel
