#pragma once

#include "core/providers/state_notifier.h"
#include "features/extraction/domain/history/cache_entry.h"

#include <QList>

namespace korvel {

// The pending entries as last published; each publication is a new
// revision, so listeners never compare the entries themselves.
struct PendingExtractionHistoryState {
    QList<CacheEntry> entries;
    quint64 revision = 0;
    bool operator==(const PendingExtractionHistoryState& other) const { return revision == other.revision; }
};

// The clipboard entries of the history still waiting to be downloaded,
// newest first, as the screens list them; a change publishes a new state.
// Only its one implementation, which works out what is still waiting,
// builds it.
class PendingExtractionHistoryList : public StateNotifier<PendingExtractionHistoryState> {
    Q_OBJECT
protected:
    explicit PendingExtractionHistoryList(QObject* parent = nullptr)
        : StateNotifier({}, parent)
    {
    }
};

} // namespace korvel
