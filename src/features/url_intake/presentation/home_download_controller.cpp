/*
 * Builds the parts of the home flows, hands them what they share and turns their changes into the
 * controller's signals. The constructor refuses missing ports first, then constructs the parts so
 * that later ones can take earlier ones. The header start and the single road both receive the
 * dispatch, which reaches back into the single road through a callback. The URL field, the start
 * reports and the disposal scope are shared among the parts, and ending that scope is what stops
 * them. Busy state is not stored: isBusy works it out on each read.
 */
#include "features/url_intake/presentation/home_download_controller.h"

#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/url_intake/presentation/execution_acceptance_notices.h"

namespace korvel {

namespace {

// Each flow is handed the road's ports it uses and no others.
StartChecks::RoadPorts startCheckPorts(const DownloadRoadPorts& road) {
    // Designated initializers have to follow the member order of the target struct, here and in
    // the helpers below. A member left out may still compile and keep its default, so a port added
    // to a flow's RoadPorts has to be added to its helper too.
    return {.settings = road.settings,
            .environment = road.environment,
            .texts = road.texts,
            .notices = road.notices,
            .reports = road.reports,
            .library = road.library};
}

ExtractedMediaDecision::RoadPorts decisionPorts(const DownloadRoadPorts& road) {
    return {.settings = road.settings,
            .notices = road.notices,
            .reports = road.reports,
            .rows = road.rows,
            .library = road.library,
            .formats = road.formats};
}

ExtractionFailureRows::RoadPorts failureRowPorts(const DownloadRoadPorts& road) {
    return {.settings = road.settings,
            .environment = road.environment,
            .extraction = road.extraction,
            .previews = road.previews,
            .reports = road.reports,
            .rows = road.rows};
}

SourceDispatch::RoadPorts dispatchPorts(const DownloadRoadPorts& road) {
    return {.settings = road.settings,
            .environment = road.environment,
            .notices = road.notices,
            .reports = road.reports};
}

SingleUrlRoad::RoadPorts singleUrlPorts(const DownloadRoadPorts& road) {
    return {.settings = road.settings,
            .extraction = road.extraction,
            .notices = road.notices,
            .previews = road.previews,
            .proxy = road.proxy,
            .reports = road.reports};
}

UrlFieldStart::RoadPorts headerPorts(const DownloadRoadPorts& road) {
    return {.settings = road.settings, .library = road.library};
}

// The order differs from the other helpers, with texts first and settings in the middle, because
// it follows BatchDownload::RoadPorts and not DownloadRoadPorts.
BatchDownload::RoadPorts batchPorts(const DownloadRoadPorts& road) {
    return {.texts = road.texts,
            .reports = road.reports,
            .notices = road.notices,
            .extraction = road.extraction,
            .proxy = road.proxy,
            .settings = road.settings,
            .timers = road.timers,
            .environment = road.environment,
            .vault = road.vault,
            .rows = road.rows};
}

} // namespace

// Members are initialised in the order the header declares them, whatever order this list has. The
// road and the intake ports must come first, since the parts below read m_road->ports() and
// m_intake while they are built. The dispatch is built before the single road, so its callback
// captures only `this` and must not run until construction is over. Moving a member in the header
// can hand a part something not yet constructed.
HomeDownloadController::HomeDownloadController(std::shared_ptr<HomeDownloadRoad> road,
                                               std::shared_ptr<ExecutionAcceptor> executions,
                                               std::shared_ptr<IntakePrompter> prompter, IntakePorts ports,
                                               QObject* parent)
    : QObject(parent)
    , m_road(requiredPort(std::move(road), "HomeDownloadController", "DownloadRoad"))
    , m_intake(checked(std::move(ports)))
    , m_prompter(requiredPort(std::move(prompter), "HomeDownloadController", "IntakePrompter"))
    , m_field(m_intake.urlFieldError, m_road->ports().texts)
    , m_browserFallback(std::make_shared<UrlFieldBrowserFallback>(m_field, m_starts))
    , m_startChecks(startCheckPorts(m_road->ports()), m_prompter, Lifetime(m_disposal), m_field)
    , m_capture(m_road, m_intake.capturePopup)
    , m_decision(m_road, decisionPorts(m_road->ports()), m_prompter, m_capture, m_startChecks,
                 Lifetime(m_disposal))
    , m_failures(m_road, failureRowPorts(m_road->ports()), m_intake.extraction, m_starts,
                 Lifetime(m_disposal))
    , m_dispatch(dispatchPorts(m_road->ports()), std::move(executions), m_prompter, m_intake.sourceProbes,
                 m_intake.playlistSheets, m_starts, m_field, m_classifier, Lifetime(m_disposal),
                 [this](StartDownloadOptions options) { return m_single.start(std::move(options)); })
    , m_single(m_road, singleUrlPorts(m_road->ports()), m_intake.extraction, m_starts, m_field,
               *m_browserFallback, m_classifier, m_startChecks, m_decision, m_failures, m_dispatch,
               Lifetime(m_disposal))
    , m_header(headerPorts(m_road->ports()), m_prompter, m_field, m_classifier, m_startChecks, m_dispatch,
               m_single, Lifetime(m_disposal))
    , m_batch({m_road, m_prompter, m_intake.downloads, m_intake.playlistContexts, Lifetime(m_disposal),
               [this](QString url, QString errorText) {
                   // Batch failures go through the same recorder as
                   // recordDownloadExtractionFailure, so both leave their rows by one path.
                   return m_failures.record(std::move(url), std::move(errorText));
               },
               [this] { Q_EMIT busyChanged(); }},
              batchPorts(m_road->ports()))
    , m_signIn(m_road, m_prompter, m_intake.downloads, Lifetime(m_disposal), m_field) {
    connect(&m_field, &UrlField::textChanged, this, &HomeDownloadController::urlTextChanged);
    connect(m_intake.urlFieldError.get(), &UrlFieldErrorNotifier::stateChanged, this,
            &HomeDownloadController::urlFieldErrorChanged);
    connect(&m_header, &UrlFieldStart::busyChanged, this, &HomeDownloadController::busyChanged);
    connect(&m_single, &SingleUrlRoad::admissionCompleted, this,
            &HomeDownloadController::downloadAdmissionCompleted);
    connect(&m_starts, &StartReports::reported, this, &HomeDownloadController::startReported);
    // The notifier is shared and can outlive the controller; `this` as the context object ends the
    // connection with it. The signal carries no value and can fire when the answer of isBusy has
    // not changed, so listeners have to read it again.
    connect(m_intake.extraction.get(), &StateNotifierBase::stateChanged, this, [this] {
        Q_EMIT busyChanged();
        m_single.onExtractionStateChanged();
    });
    // The active playlist session that isBusy reads lives in this state, so a change here can
    // alter the busy answer too. The hand-off is settled first, so views that react to busyChanged
    // read the extraction state after that step.
    connect(m_intake.downloads.get(), &StateNotifierBase::stateChanged, this, [this] {
        // A handed-off request ends once its row is in the list.
        m_intake.extraction->completeHandoffIfMaterialized(m_road->currentRows());
        Q_EMIT busyChanged();
    });
}

HomeDownloadController::~HomeDownloadController() {
    // The flow ends before its parts go, so none of their steps resumes
    // in between.
    m_disposal.end();
}

// The new notices object is built before the assignment destroys the previous one, so both exist
// for a moment. The engine is passed by reference and is not owned here.
void HomeDownloadController::showExecutionNotices(ExecutionEnginePort& engine) {
    m_executionNotices = std::make_unique<ExecutionAcceptanceNotices>(engine, m_road->ports().notices, m_prompter,
                                                                      m_field);
}

void HomeDownloadController::showClipboardPreview(const VideoPreview& preview) {
    m_intake.extraction->updateProvisionalMetadata(preview.thumbnailUrl, preview.title, preview.uploader,
                                                   preview.rawUrl, true);
    m_failures.enrichFromPreview(preview);
}

// Static, because it runs from the initialiser list before the parts exist. It takes the whole
// struct and gives it back, so m_intake holds only ports that passed. The first missing one
// decides the error: with both downloads and sourceProbes null, the exception names
// DownloadsNotifier.
IntakePorts HomeDownloadController::checked(IntakePorts ports) {
    constexpr const char* owner = "HomeDownloadController";
    ports.downloads = requiredPort(std::move(ports.downloads), owner, "DownloadsNotifier");
    ports.extraction = requiredPort(std::move(ports.extraction), owner, "ExtractionNotifier");
    ports.urlFieldError = requiredPort(std::move(ports.urlFieldError), owner, "UrlFieldErrorNotifier");
    ports.sourceProbes = requiredPort(std::move(ports.sourceProbes), owner, "SourceProbes");
    ports.capturePopup = requiredPort(std::move(ports.capturePopup), owner, "CapturePopupReports");
    ports.playlistSheets = requiredPort(std::move(ports.playlistSheets), owner, "PlaylistSheetOpenCount");
    ports.playlistContexts = requiredPort(std::move(ports.playlistContexts), owner, "PlaylistContextHolder");
    return ports;
}

// Ends the flows while the object itself stays readable, for example through isDisposed. The
// destructor ends the same scope again, so ending it has to tolerate a second call.
void HomeDownloadController::dispose() { m_disposal.end(); }

// Any one source is enough. With the header idle, no extraction and no batch running, an active
// playlist session still gives true. A new source added here also needs a connection that emits
// busyChanged, or bound views keep the old answer.
bool HomeDownloadController::isBusy() const {
    if (m_header.isBusy() || m_intake.extraction->state().isBusy() || m_batch.isRunning()) {
        return true;
    }
    // Having no session counts as idle, and so does a session that is still present but no longer
    // active.
    const auto& session = m_intake.downloads->state().activePlaylist;
    return session && session->isActive;
}

// A view's call cannot await a task, so the start runs detached and the caller learns of its
// progress through the signals.
void HomeDownloadController::startFromHeader() { detach(startDownloadFromHeader(), this); }

} // namespace korvel
