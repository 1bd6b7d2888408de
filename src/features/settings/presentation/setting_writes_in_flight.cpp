/*
 * Removes answered writes from a setting's open list and, on acceptance, keeps the accepted value
 * as the one a later refusal falls back to.
 */
#include "features/settings/presentation/setting_writes_in_flight.h"

#include <algorithm>

namespace korvel {

std::any SettingWritesInFlight::take(Writes& writes, quint64 ticket) {
    const auto write = std::find_if(writes.open.begin(), writes.open.end(),
                                    [ticket](const auto& open) { return open.first == ticket; });
    if (write == writes.open.end())
        return {};
    std::any value = std::move(write->second);
    writes.open.erase(write);
    return value;
}

void SettingWritesInFlight::accepted(const QString& key, quint64 ticket) {
    auto writes = m_writes.find(key);
    if (writes == m_writes.end())
        return;
    writes->lastAccepted = take(*writes, ticket);
    // Once nothing waits, the entry goes, so the next begin() records a fresh starting value.
    if (writes->open.empty())
        m_writes.erase(writes);
}

} // namespace korvel
