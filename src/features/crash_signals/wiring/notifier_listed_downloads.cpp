/*
 * Hands the notifier's current downloads to the status watch through a weak pointer, locked for
 * each call.
 */
#include "features/crash_signals/wiring/notifier_listed_downloads.h"

#include "features/downloads/presentation/downloads_notifier.h"

namespace korvel {

NotifierListedDownloads::NotifierListedDownloads(std::weak_ptr<const DownloadsNotifier> downloads)
    : m_downloads(std::move(downloads)) {}

ListedDownloads NotifierListedDownloads::listed() const {
    const auto downloads = m_downloads.lock();
    if (!downloads)
        return ListedDownloads(DownloadRecords());
    const DownloadsState& state = downloads->state();
    // The revision and the changed ids come from the same state as the list, so the three belong
    // together.
    return ListedDownloads(state.downloads, state.downloadsRevision, state.changedDownloadIds);
}

} // namespace korvel
