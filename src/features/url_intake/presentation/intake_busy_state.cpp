/*
 * Signals from the controller, its extraction and the downloads notifier all lead to sync(), which
 * works out the flag and label afresh from the current states instead of from what changed. A
 * foreground extraction decides the label before a playlist session does; a header start alone is
 * busy with an empty label.
 */
#include "features/url_intake/presentation/intake_busy_state.h"

#include "core/utils/required_port.h"
#include "features/download_list/domain/download_list_helpers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/url_field_extraction_phase.h"

namespace korvel {

IntakeBusyState::IntakeBusyState(std::shared_ptr<HomeDownloadController> controller,
                                 std::shared_ptr<DownloadsNotifier> downloads, QObject* parent)
    : IntakeBusy(parent)
    , m_controller(requiredPort(std::move(controller), "IntakeBusyState", "HomeDownloadController"))
    , m_downloads(requiredPort(std::move(downloads), "IntakeBusyState", "DownloadsNotifier")) {
    connect(m_controller.get(), &HomeDownloadController::busyChanged, this, &IntakeBusyState::sync);
    connect(&m_controller->extraction(), &StateNotifierBase::stateChanged, this, &IntakeBusyState::sync);
    connect(m_downloads.get(), &StateNotifierBase::stateChanged, this, &IntakeBusyState::sync);
    // Takes up work that was already running before the connections were made.
    sync();
}

void IntakeBusyState::sync() {
    const ExtractionState& extraction = m_controller->extraction().state();
    const std::optional<PlaylistSession>& session = m_downloads->state().activePlaylist;
    const bool extracting = extraction.isBusy() && !extraction.background;
    const bool sessionActive = session && session->isActive;
    const bool busy = m_controller->isBusy() || extracting || sessionActive;
    QString label;
    // The dereference relies on provisionalPhase giving a value for a busy foreground extraction.
    if (extracting)
        label = DownloadListHelpers::extractionPhaseLabel(*provisionalPhase(extraction));
    else if (sessionActive)
        label = DownloadListHelpers::playlistSessionBusyLabel(*session);
    if (busy == m_busy && label == m_label)
        return;
    // Both members are set before the signal, so a listener that reads them back gets the new
    // pair.
    m_busy = busy;
    m_label = std::move(label);
    Q_EMIT changed();
}

} // namespace korvel
