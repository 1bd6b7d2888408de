/*
 * Accepts playlist and source selections, stores them as executions and prepares their items for
 * download. An acceptance first confirms the Library Root where one is needed, then stores the
 * execution, and only then starts a run. A run takes a work lease, tells the preparation
 * coordinator its id and starts a detached step for each id it gets back; a step takes a permit,
 * prepares one execution through the playlist coordinator, and its outcome yields the next ids.
 * Coroutines that use the engine after a wait check a Lifetime first, as it may have been disposed
 * or destroyed meanwhile.
 */
#include "features/executions/data/execution_engine.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/json.h"
#include "core/utils/required_port.h"
#include "features/executions/data/execution_item_downloads.h"
#include "features/download_submission/domain/pending_hero_choices.h"
#include "features/library/data/library_repository.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "features/playlists/domain/playlist_execution_command.h"
#include "features/playlists/domain/playlist_execution_submission.h"
#include "features/executions/data/source_execution_command_service.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/executions/domain/source_execution_acceptance_factory.h"
#include "features/executions/data/source_preparation_coordinator.h"
#include "core/utils/async/permit_pool.h"
#include "features/source_execution/domain/source_execution_destination_preflight_exception.h"
#include "features/download_submission/domain/download_submitter.h"
#include "features/download_submission/domain/start_input_check.h"
#include "features/library/domain/home_library_services.h"

#include <QTimer>
#include <QUuid>
#include <stdexcept>

namespace korvel {

namespace {

QString newExecutionUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The command carries the preset as JSON text, so a later change of the preset object leaves an
// accepted command as it was.
QString presetJsonText(const FormatPresetExtended& preset) {
    return toQString(preset.toJson().dump());
}

// What the user reads of a failed acceptance: a save folder that is a file
// is named as the header start names it.
QString acceptanceFailureKey(const std::exception_ptr& error) {
    // An exception_ptr can only be examined by rethrowing it. Any other error, and a refusal with
    // another code, falls through to the general message.
    try {
        std::rethrow_exception(error);
    } catch (const SourceExecutionDestinationPreflightException& refusal) {
        if (refusal.code() == QStringLiteral("destination_not_a_folder"))
            return saveFolderMessageKey(SaveFolderState::notAFolder);
    } catch (...) {
    }
    return QStringLiteral("mixedBatch.startSelectedFailed");
}

// Stands where preparationFailed otherwise carries an execution id, for a failure that belongs to
// no single execution.
const QString kAdmissionRecoveryLabel = QStringLiteral("admission-recovery");

} // namespace

ExecutionEngine::ExecutionEngine(Ports ports, QObject* parent)
    : ExecutionEnginePort(parent)
    , m_ports(std::move(ports))
    , m_heroChoices(std::make_shared<PendingHeroChoices>())
    , m_preparation(std::make_shared<SourcePreparationCoordinator>()) {
    // The library is not among the ports required here: without one, confirmLibraryRoot() answers
    // false and libraryDestination() throws.
    requiredPort(m_ports.repository, "ExecutionEngine", "PlaylistExecutionRepository");
    requiredPort(m_ports.sourceRepository, "ExecutionEngine", "SourceExecutionRepository");
    requiredPort(m_ports.gate, "ExecutionEngine", "ProcessWorkAdmissionGate");
    requiredPort(m_ports.permits, "ExecutionEngine", "PermitPool");
    requiredPort(m_ports.listings, "ExecutionEngine", "PlaylistExecutionListings");
    requiredPort(m_ports.commands, "ExecutionEngine", "SourceExecutionCommandService");
    requiredPort(m_ports.submitter, "ExecutionEngine", "DownloadSubmitter");
    requiredPort(m_ports.extraction, "ExecutionEngine", "LeasedExtraction");
    requiredPort(m_ports.clock, "ExecutionEngine", "Clock");
    requiredPort(m_ports.downloads, "ExecutionEngine", "ExecutionDownloads");
    requiredPort(m_ports.notifications, "ExecutionEngine", "ExecutionNotifications");
    requiredPort(m_ports.organization, "ExecutionEngine", "ExecutionOrganization");
    requiredPort(m_ports.launchAtLogin, "ExecutionEngine", "LaunchAtLoginNotice");
    // Taken before the connection, so that an engine made while the gate is closed sees the first
    // opening as a reopening.
    m_admissionClosed = gateClosed();
    connect(m_ports.gate.get(), &ProcessWorkAdmissionGate::changed, this, &ExecutionEngine::onWorkAdmissionChanged);
    // The materializer shares the hero choices and the ports with the engine. Its Lifetime is
    // bound to m_disposal, so it ends with disposeSourcePreparationCoordinator() and not only with
    // the engine's members.
    ExecutionItemMaterializer::Ports materialization{.submitter = m_ports.submitter,
                                                     .extraction = m_ports.extraction,
                                                     .library = m_ports.library,
                                                     .repository = m_ports.repository,
                                                     .sourceRepository = m_ports.sourceRepository,
                                                     .clock = m_ports.clock,
                                                     .heroChoices = m_heroChoices,
                                                     .organization = m_ports.organization,
                                                     .downloads = m_ports.downloads,
                                                     .engineLife = Lifetime(m_disposal)};
    m_materializer = std::make_shared<ExecutionItemMaterializer>(std::move(materialization));
}

ExecutionEngine::~ExecutionEngine() {
    disposeSourcePreparationCoordinator();
}

// Turns a submission into the form the repository stores. The collection and the destination
// resolved by the caller hold for a submission without an organization; with one,
// organizeCommand() overrides them, so it has to come after the other assignments.
PlaylistExecutionCommand ExecutionEngine::playlistExecutionCommand(
    const PlaylistExecutionSubmission& submission, QString executionId,
    std::optional<QString> resolvedCollectionId, std::optional<QString> destinationPath) {
    PlaylistExecutionCommand command;
    command.executionId = std::move(executionId);
    command.sourcePlaylistId = submission.sourcePlaylistId;
    command.sourceUrl = submission.sourceUrl;
    command.title = submission.title;
    command.thumbnail = submission.thumbnail;
    command.uploader = submission.uploader;
    if (submission.reportedTotal)
        command.reportedTotal = *submission.reportedTotal;
    command.selectionMode = playlistExecutionSelectionModeFromWire(submission.selectionMode);
    command.selectedVideoIds = submission.selectedVideoIds;
    command.defaultPresetJson = presetJsonText(submission.defaultPreset);
    // Written only when some video has a preset of its own. The ids are sorted so that the same
    // choices are added in the same order: presets for b and a go in as a, then b.
    if (!submission.perVideoPresets.isEmpty()) {
        Json byVideo = Json::object();
        QStringList ids = submission.perVideoPresets.keys();
        ids.sort();
        for (const QString& id : ids)
            byVideo[toStdString(id)] = submission.perVideoPresets.value(id).toJson();
        command.presetByVideoIdJson = toQString(byVideo.dump());
    }
    command.createFolder = submission.createFolder;
    command.createPlayerPlaylist = submission.createPlayerPlaylist;
    command.resolvedCollectionId = std::move(resolvedCollectionId);
    command.destinationPath = std::move(destinationPath);
    command.requestedCollectionName = submission.title;
    command.requestedPlayerPlaylistName = submission.title;
    if (const std::shared_ptr<LibraryOrganizationScope> scope = submission.organization)
        organizeCommand(command, *scope);
    return command;
}

void ExecutionEngine::organizeCommand(PlaylistExecutionCommand& command, const LibraryOrganizationScope& scope) {
    // The execution makes the chosen new collection (at the top of the
    // library) and the new player playlist under ids of its own, so that a
    // resumed run finds what an earlier one made; the chosen names stay.
    command.resolvedCollectionId = scope.collectionId();
    // The scope's collection replaces any destination the caller resolved, so no path of another
    // collection remains beside it.
    command.destinationPath.reset();
    if (const std::optional<LibraryProvisionalCollection>& fresh = scope.newCollection()) {
        command.createFolder = true;
        command.requestedCollectionName = fresh->name;
    }
    const LibraryFiling filing = scope.filing();
    command.resolvedPlayerPlaylistId = filing.userPlaylistId;
    // A new playlist turns createPlayerPlaylist on even if the submission left it off; without
    // one, the submission's own choice and title stand.
    if (filing.newUserPlaylistTitle) {
        command.createPlayerPlaylist = true;
        command.requestedPlayerPlaylistName = filing.newUserPlaylistTitle;
    }
}

// Returns true only when the execution is stored and its run set off. An error of the storing is
// caught here, logged, and told through acceptFailed while the engine is mounted; a refused
// admission ends without a signal.
QCoro::Task<bool> ExecutionEngine::acceptPlaylistExecution(PlaylistExecutionSubmission submission) {
    const Lifetime life(this);
    const bool makesCollection =
        submission.createFolder || (submission.organization && submission.organization->newCollection());
    auto admitting = admitsAcceptance(makesCollection);
    if (!co_await std::move(admitting) || !life)
        co_return false;
    const QString executionId = newExecutionUuid();
    const Caught<bool> stored = co_await caught(storePlaylistExecution(submission, executionId));
    if (stored.isFailure()) {
        appLogger().error(QStringLiteral("[Playlist execution] Accept failed"), LogError(stored.exceptionOrNull()));
        if (!life)
            co_return false;
        if (mounted())
            Q_EMIT acceptFailed(
                AppExceptionX::readableMessage(stored.exceptionOrNull(), m_ports.submitter->translations()));
        co_return false;
    }
    // False without an error means that the engine went during the storing. True comes straight
    // after a life check with nothing awaited since, so the engine is there to start the run.
    if (!stored.dataOrThrow())
        co_return false;
    startPlaylistExecution(executionId);
    co_return true;
}

QCoro::Task<bool> ExecutionEngine::storePlaylistExecution(PlaylistExecutionSubmission submission,
                                                          QString executionId) {
    const Lifetime life(this);
    std::optional<QString> collectionId;
    std::optional<QString> destination;
    // A choice made before the start stands in for the header's destination.
    const std::shared_ptr<HomeLibraryServices> library = submission.organization ? nullptr : m_ports.library;
    // Without a new folder the execution is filed under the library's default collection, if there
    // is a library. With one, the destination is the path of that collection, or the root. A
    // submission with an organization resolves nothing here, as organizeCommand() fills in its
    // choice.
    if (!submission.createFolder) {
        if (library)
            collectionId = library->defaultCollectionId();
    } else if (!submission.organization) {
        auto resolving = libraryDestination();
        destination = (co_await std::move(resolving)).second;
    }
    if (!life)
        co_return false;
    auto storing =
        m_ports.repository->accept(playlistExecutionCommand(submission, executionId, collectionId, destination));
    co_await std::move(storing);
    if (!life)
        co_return false;
    // Emitted once the repository has taken the command and before the run starts, so listeners
    // hear only of stored executions.
    Q_EMIT playlistAccepted(submission.sourceUrl);
    co_return true;
}

QCoro::Task<bool> ExecutionEngine::acceptSourceBrowseExecution(SourceBrowseDownloadSubmission submission,
                                                                   bool clearInputOnAccept) {
    const Lifetime life(this);
    if (submission.selection.isEmpty())
        co_return false;
    auto admitting = admitsAcceptance(submission.createFolder);
    if (!co_await std::move(admitting) || !life)
        co_return false;
    // A single medium accepted without clearing the input gets an id that begins with hero- before
    // the UUID; with clearInputOnAccept, or for another kind of source, the id is the bare UUID.
    const bool heroSingle = !clearInputOnAccept && submission.result.kind == SourceKind::singleMedia;
    const QString executionId =
        heroSingle ? QStringLiteral("hero-") + newExecutionUuid() : newExecutionUuid();
    auto accepting = acceptSourceSelection(submission, executionId);
    const Caught<std::optional<AcceptedSelection>> outcome = co_await caught(std::move(accepting));
    if (outcome.isFailure()) {
        appLogger().error(QStringLiteral("[Source picker] Acceptance failed"), LogError(outcome.exceptionOrNull()));
        if (!life)
            co_return false;
        if (mounted())
            Q_EMIT selectionFailed(acceptanceFailureKey(outcome.exceptionOrNull()));
        co_return false;
    }
    // The engine has gone: no signal, but the caller still learns whether the selection was
    // stored. The outcome is empty only if the engine went during the destination lookup, so past
    // this check it has a value.
    if (!life)
        co_return outcome.dataOrThrow().has_value();
    const AcceptedSelection accepted = *outcome.dataOrThrow();
    if (mounted())
        Q_EMIT selectionAccepted(accepted.itemCount, clearInputOnAccept, accepted.asksForLaunchAtLogin);
    co_return true;
}

QCoro::Task<std::optional<ExecutionEngine::AcceptedSelection>>
ExecutionEngine::acceptSourceSelection(SourceBrowseDownloadSubmission submission, QString executionId) {
    const Lifetime life(this);
    auto locating = sourceDestination(submission);
    QString destination = co_await std::move(locating);
    if (!life)
        co_return std::nullopt;
    SourceExecutionAcceptanceFactory::SubmissionInput input;
    input.submission = std::move(submission);
    input.destinationPath = std::move(destination);
    input.executionId = executionId;
    // The submission has an id of its own besides the execution's. Both are made fresh, so
    // accepting the same selection twice gives two executions and two submissions.
    input.submissionId = newExecutionUuid();
    const SourceExecutionAcceptance acceptance = SourceExecutionAcceptanceFactory::build(input);
    auto storing = acceptDurableSourceExecution(acceptance);
    co_await std::move(storing);
    AcceptedSelection accepted;
    accepted.itemCount = int(acceptance.items.size());
    // The execution is stored by now, so the count is returned even if the engine went. Only
    // watching a live stream asks for launch at login, and only while that is not enabled.
    if (!life || acceptance.requestedAction != SourceExecutionRequestedAction::watchLive)
        co_return accepted;
    auto refreshing = m_ports.launchAtLogin->enabled();
    accepted.asksForLaunchAtLogin = !co_await std::move(refreshing);
    co_return accepted;
}

QCoro::Task<SourceExecutionAcceptanceResult>
ExecutionEngine::acceptDurableSourceExecution(SourceExecutionAcceptance acceptance) {
    const Lifetime life(this);
    // Held locally, so the service outlives the engine during the wait. The result is returned
    // either way; only the run depends on the engine still being there.
    const std::shared_ptr<SourceExecutionCommandService> service = m_ports.commands;
    auto accepting = service->accept(std::move(acceptance));
    const SourceExecutionAcceptanceResult result = co_await std::move(accepting);
    if (life)
        runAccepted({result});
    co_return result;
}

QCoro::Task<QList<SourceExecutionAcceptanceResult>>
ExecutionEngine::acceptDurableSourceBatch(BatchAcceptancePlan plan) {
    const Lifetime life(this);
    const std::shared_ptr<SourceExecutionCommandService> service = m_ports.commands;
    auto accepting = service->acceptBatch(std::move(plan));
    const QList<SourceExecutionAcceptanceResult> results = co_await std::move(accepting);
    if (life)
        runAccepted(results);
    co_return results;
}

void ExecutionEngine::runAccepted(const QList<SourceExecutionAcceptanceResult>& results) {
    // Each run is detached by itself: one that fails logs its error in runAfterAcceptance(), and
    // the others go on.
    for (const SourceExecutionAcceptanceResult& result : results)
        detach(runAfterAcceptance(result.executionId), this);
}

QCoro::Task<> ExecutionEngine::runAfterAcceptance(QString executionId) {
    auto running = caught(runPlaylistExecution(executionId));
    const std::exception_ptr error = (co_await std::move(running)).exceptionOrNull();
    if (error)
        appLogger().error(QStringLiteral("[Source execution] Run after acceptance failed for ") + executionId,
                          LogError(error));
}

QCoro::Task<QString> ExecutionEngine::sourceDestination(SourceBrowseDownloadSubmission submission) {
    // Spaces alone count as no location. With neither a new folder nor a need for the Library
    // Root, D:/Videos with spaces around it gives D:/Videos, and an empty location gives the
    // submitter's base folder. With createFolder the library's path wins over a given location.
    const QString saveLocation = submission.preset.saveLocation.value_or(QString()).trimmed();
    const bool intoLibrary = submission.createFolder || (saveLocation.isEmpty() && presetNeedsLibraryRoot());
    if (!intoLibrary)
        co_return saveLocation.isEmpty() ? m_ports.submitter->baseFolder() : saveLocation;
    auto resolving = libraryDestination();
    co_return (co_await std::move(resolving)).second;
}

void ExecutionEngine::startPlaylistExecution(const QString& executionId) {
    detach(runPlaylistExecution(executionId), this);
}

QCoro::Task<> ExecutionEngine::runPlaylistExecution(QString executionId) {
    // Bound to m_disposal and not to the object, so a run stops once the engine is disposed, even
    // while the object still exists.
    const Lifetime life(m_disposal);
    if (!life)
        co_return;
    // Without a lease nothing runs now, but the execution stays stored: a reopening of the gate or
    // resumePlaylistExecutions() takes it up if the repository lists it as recoverable.
    const AdmissionLease lease = m_ports.gate->tryAcquireWork();
    if (!lease) {
        appLogger().warning(QStringLiteral("[Source execution] Run of %1 dropped: no work may start").arg(executionId));
        co_return;
    }
    // The lease goes back when the run ends, however it ends. The steps run
    // through the playlist coordinator: it is there before they are.
    auto building = playlistExecutionCoordinator();
    co_await std::move(building);
    if (!life)
        co_return;
    const std::shared_ptr<SourcePreparationCoordinator> preparation = m_preparation;
    runSteps(preparation->notify(executionId));
    // Notices are published after the coordinator is idle, not after this execution's own steps,
    // so overlapping runs wait for each other's steps as well.
    auto idle = preparation->whenIdle();
    co_await std::move(idle);
    if (!life)
        co_return;
    auto publishing = m_ports.notifications->publishPending();
    co_await std::move(publishing);
}

QCoro::Task<> ExecutionEngine::resumePlaylistExecutions() {
    const Lifetime life(m_disposal);
    if (!life)
        co_return;
    // Has to finish before queueRecoverable() reads the sessions, so that the list is taken from
    // the recovered state.
    auto recovering = m_ports.repository->recoverInterruptedPreparation();
    co_await std::move(recovering);
    if (!life)
        co_return;
    auto building = playlistExecutionCoordinator();
    co_await std::move(building);
    if (!life)
        co_return;
    auto queueing = queueRecoverable();
    co_await std::move(queueing);
}

QCoro::Task<> ExecutionEngine::queueRecoverable() {
    const Lifetime life(m_disposal);
    auto reading = m_ports.repository->getRecoverableSessions();
    const QList<PlaylistExecutionSession> sessions = co_await std::move(reading);
    if (!life)
        co_return;
    for (const PlaylistExecutionSession& session : sessions)
        runSteps(m_preparation->notify(session.id));
}

// An empty list starts nothing. Each step is detached, and the chain goes on from runStep() with
// the ids that finished() returns.
void ExecutionEngine::runSteps(const QStringList& executionIds) {
    for (const QString& id : executionIds)
        detach(runStep(id), this);
}

QCoro::Task<> ExecutionEngine::runStep(QString executionId) {
    const Lifetime life(this);
    // Kept for the report: the step ends even when the engine goes meanwhile.
    const std::shared_ptr<SourcePreparationCoordinator> preparation = m_preparation;
    const std::shared_ptr<PermitPool> permits = m_ports.permits;
    // Turns an exception of the step into a value, so that the lines below reach finished()
    // whatever happened.
    auto stepping = caught(prepareStep(permits, executionId));
    const Caught<SourcePreparationStepOutcome> outcome = co_await std::move(stepping);
    if (outcome.isFailure() && life)
        reportPreparationFailure(executionId, outcome.exceptionOrNull());
    if (!outcome.isFailure() && outcome.dataOrThrow() == SourcePreparationStepOutcome::awaitingChoice && life)
        Q_EMIT heroChoiceAwaited(executionId);
    // Told in any case, also when the engine has gone, so that the coordinator does not go on
    // counting a step that has ended. A failure counts as blocked. The ids that come back are the
    // next steps, run only by a living engine.
    const QStringList next = preparation->finished(
        executionId, outcome.isFailure() ? SourcePreparationStepOutcome::blocked : outcome.dataOrThrow());
    if (life)
        runSteps(next);
}

QCoro::Task<SourcePreparationStepOutcome>
ExecutionEngine::prepareStep(std::shared_ptr<PermitPool> permits, QString executionId) {
    const Lifetime life(this);
    // The pool bounds how many steps prepare at once. It comes in as a shared pointer, so waiting
    // for a permit does not depend on the engine.
    auto acquiring = permits->acquire();
    // Held until the step ends.
    const PermitPool::Permit permit = co_await std::move(acquiring);
    // runStep() catches this and books the step as blocked, without a report, as its own Lifetime
    // is over too.
    if (!life)
        throw std::logic_error("The execution engine went away");
    auto building = playlistExecutionCoordinator();
    const std::shared_ptr<PlaylistExecutionCoordinator> coordinator = co_await std::move(building);
    auto preparing = coordinator->prepareOne(std::move(executionId));
    co_return co_await std::move(preparing);
}

void ExecutionEngine::reportPreparationFailure(const QString& label, const std::exception_ptr& error) {
    appLogger().error(QStringLiteral("[Source preparation] ") + label + QStringLiteral(" failed"), LogError(error));
    Q_EMIT preparationFailed(label);
}

bool ExecutionEngine::gateClosed() const {
    const ProcessWorkAdmissionGate& gate = *m_ports.gate;
    return gate.installLeaseHeld() || gate.quitLeaseHeld() || gate.updateRequired();
}

void ExecutionEngine::onWorkAdmissionChanged() {
    const bool closed = gateClosed();
    // Only the change from closed to open counts. If the install lease ends while an update is
    // still required, the gate stays closed and nothing happens. The new state is stored before
    // the early return, or the next change would be compared with an outdated one.
    const bool reopened = m_admissionClosed && !closed;
    m_admissionClosed = closed;
    // Nothing was prepared before the first run built the playlist coordinator.
    const bool preparing = m_playlistCoordinator && m_playlistCoordinator->value();
    if (!reopened || !mounted() || !preparing)
        return;
    // Left to the next turn of the event loop, outside the gate's own signal. The gate may have
    // closed again by then, so it is asked once more.
    QTimer::singleShot(0, this, [this] {
        if (mounted() && !gateClosed())
            detach(recoverAfterReopening(), this);
    });
}

QCoro::Task<> ExecutionEngine::recoverAfterReopening() {
    const Lifetime life(this);
    // Reads and queues the recoverable sessions only; unlike resumePlaylistExecutions(), it does
    // not call recoverInterruptedPreparation() first.
    auto queueing = caught(queueRecoverable());
    const std::exception_ptr failure = (co_await std::move(queueing)).exceptionOrNull();
    if (failure && life)
        reportPreparationFailure(kAdmissionRecoveryLabel, failure);
}

void ExecutionEngine::disposeSourcePreparationCoordinator() {
    // Ended first, so that a run bound to m_disposal finds its Lifetime over at its next check and
    // stops before it uses the cleared choices or the disposed coordinator.
    m_disposal.end();
    m_heroChoices->clear();
    m_preparation->dispose();
}

QCoro::Task<std::shared_ptr<PlaylistExecutionCoordinator>>
ExecutionEngine::playlistExecutionCoordinator() {
    // One build is shared by its callers, also by those that come while it is under way. A failed
    // build is replaced at the next call, so one error does not block the runs after it.
    if (!m_playlistCoordinator || m_playlistCoordinator->error())
        m_playlistCoordinator.emplace(buildPlaylistExecutionCoordinator());
    return m_playlistCoordinator->future();
}

QCoro::Task<std::shared_ptr<PlaylistExecutionCoordinator>>
ExecutionEngine::buildPlaylistExecutionCoordinator() {
    const Ports& ports = m_ports;
    PlaylistExecutionCoordinator::Deps coordinator;
    coordinator.repository = ports.repository;
    coordinator.workGate = ports.gate;
    coordinator.listings = ports.listings;
    coordinator.downloads =
        std::make_shared<ExecutionItemDownloads>(ports.submitter, ports.downloads,
                                                 m_materializer, ports.organization);
    co_return std::make_shared<PlaylistExecutionCoordinator>(std::move(coordinator));
}

// Gives the default collection with its path, or no collection with the root itself. A missing
// library and a path that cannot be resolved both throw; the two acceptances that lead here catch
// that and turn it into their failure signals.
QCoro::Task<std::pair<std::optional<QString>, QString>> ExecutionEngine::libraryDestination() {
    const std::shared_ptr<HomeLibraryServices> library = m_ports.library;
    if (!library || !library->repository())
        throw std::logic_error("No Library Root is available");
    const QString root = library->libraryRoot();
    const std::optional<QString> collectionId = library->defaultCollectionId();
    if (!collectionId)
        co_return std::pair<std::optional<QString>, QString>{std::nullopt, root};
    auto resolving = library->repository()->resolveCollectionPath(collectionId, root);
    const Result<QString> path = co_await std::move(resolving);
    co_return std::pair<std::optional<QString>, QString>{collectionId, path.dataOrThrow()};
}

// Where no Library Root is needed this only asks whether the engine is mounted. Otherwise the root
// has to be confirmed first, and a refusal, a missing library or an engine gone meanwhile gives
// false.
QCoro::Task<bool> ExecutionEngine::admitsAcceptance(bool asksForLibraryFolder) {
    const Lifetime life(this);
    if (!mounted())
        co_return false;
    if (asksForLibraryFolder || presetNeedsLibraryRoot()) {
        auto confirming = confirmLibraryRoot();
        const bool confirmed = co_await std::move(confirming);
        if (!life || !confirmed)
            co_return false;
    }
    co_return mounted();
}

QCoro::Task<bool> ExecutionEngine::confirmLibraryRoot() {
    const std::shared_ptr<HomeLibraryServices> library = m_ports.library;
    if (!library) {
        appLogger().warning(QStringLiteral("[Playlist execution] No Library Root to confirm"));
        co_return false;
    }
    auto confirming = library->ensureRootConfirmed();
    co_return co_await std::move(confirming);
}

} // namespace korvel
