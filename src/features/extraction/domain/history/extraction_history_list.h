#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"
#include "features/extraction/domain/history/cache_entry.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

namespace korvel {

// The history as last published; each publication is a new revision, so
// listeners never compare the entries themselves.
struct ExtractionHistoryState {
    QList<CacheEntry> entries;
    quint64 revision = 0;
    bool operator==(const ExtractionHistoryState& other) const { return revision == other.revision; }
};

// Recent extraction results and clipboard URLs, newest first, as the
// screens list them and edit them; a change publishes a new state.
class ExtractionHistoryList : public StateNotifier<ExtractionHistoryState> {
    Q_OBJECT
public:
    using StateNotifier::StateNotifier;

    // Loads the stored history once; later calls end at once.
    virtual QCoro::Task<> ensureInitialized() = 0;

    // Keeps the entry of the URL in the list once it has been downloaded.
    virtual QCoro::Task<> keepItemAfterDownload(QString url) = 0;
    // Answers whether any entry went.
    virtual QCoro::Task<bool> removeItems(QStringList urls) = 0;
};

// The extraction history as the screens list and edit it; the same object
// as the history's own provider, defined beside it.
extern const Provider<ExtractionHistoryList> extractionHistoryListProvider;

} // namespace korvel
