/*
 * Caches, per grouped row, whether any member id is in the missing set, so repeated calls with
 * unchanged input skip the scan.
 */
#include "features/download_list/domain/member_file_missing.h"

#include <algorithm>

namespace korvel {

bool MemberFileMissing::anyMissing(const DownloadItemKey& identity, const QList<qint64>& memberIds,
                                   const QSet<qint64>& missing) {
    const auto found = m_entries.constFind(identity);
    // The generation stands in for comparing the missing set, so a changed set goes unnoticed
    // until missingChanged is called.
    if (found != m_entries.cend() && found->generation == m_generation && found->memberIds == memberIds)
        return found->missing;
    ++m_evaluations;
    const bool any = !missing.isEmpty() && std::any_of(memberIds.cbegin(), memberIds.cend(),
                                                       [&missing](qint64 id) { return missing.contains(id); });
    m_entries.insert(identity, Entry{memberIds, m_generation, any});
    return any;
}

} // namespace korvel
