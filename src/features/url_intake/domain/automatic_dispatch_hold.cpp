/*
 * Pairs one begin of the dispatch hold with one end.
 */
#include "features/url_intake/presentation/automatic_dispatch_hold.h"

#include "features/downloads/presentation/downloads_notifier.h"

namespace korvel {

AutomaticDispatchHold::AutomaticDispatchHold(std::shared_ptr<DownloadsNotifier> downloads)
    : m_downloads(std::move(downloads)) {
    if (m_downloads) {
        m_downloads->beginAutomaticDispatchHold();
    }
}

AutomaticDispatchHold::~AutomaticDispatchHold() { release(); }

void AutomaticDispatchHold::release() {
    // The pointer is emptied before the hold ends, so a second release, or the destructor after a
    // release, does nothing.
    if (const auto downloads = std::exchange(m_downloads, nullptr)) {
        downloads->endAutomaticDispatchHold();
    }
}

} // namespace korvel
