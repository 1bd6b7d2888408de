#pragma once

#include "core/providers/async_value.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/download_model/domain/entities/playlist_execution_session.h"
#include "features/executions/data/execution_engine_ports.h"
#include "features/executions/data/execution_item_materializer.h"
#include "features/executions/domain/execution_engine_port.h"
#include "features/executions/domain/execution_notifications.h"
#include "features/executions/data/playlist_execution_coordinator.h"
#include "features/source_browse/domain/source_browse_submission.h"
#include "features/source_execution/domain/source_execution_acceptance.h"
#include "features/executions/data/source_preparation_step_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class DownloadSubmitter;
class LeasedExtraction;
class PendingHeroChoices;
class HomeLibraryServices;
class LibraryOrganizationScope;
class PlaylistExecutionListings;
class PlaylistExecutionRepository;
class ProcessWorkAdmissionGate;
class SourceExecutionCommandService;
class SourceExecutionRepository;
class SourcePreparationCoordinator;
class PermitPool;
struct PlaylistExecutionCommand;
struct PlaylistExecutionSubmission;

// Durable executions below every screen: it accepts playlist and source
// submissions, runs executions under work leases of the process gate, and
// holds the one preparation coordinator and the one playlist execution
// coordinator of the process with what they keep in memory (the pending hero
// choices). It runs each preparation step the coordinator hands out, under a
// permit of the shared pool, and takes unfinished executions up again when
// the gate reopens. Owned by the container; once disposed, runs stop before
// their next step and nothing new starts. Screens learn what it did from its
// port's signals.
class ExecutionEngine final : public ExecutionEnginePort {
    Q_OBJECT
public:
    // Every part is required but the library: a missing one throws
    // std::invalid_argument naming it.
    struct Ports {
        std::shared_ptr<PlaylistExecutionRepository> repository;
        std::shared_ptr<SourceExecutionRepository> sourceRepository;
        std::shared_ptr<ProcessWorkAdmissionGate> gate;
        // Shared with the live watch: a preparation step runs under one of them.
        std::shared_ptr<PermitPool> permits;
        // The listing of playlist items, asked when the playlist execution coordinator is built.
        std::shared_ptr<PlaylistExecutionListings> listings;
        // Checks and stores the source executions the engine accepts.
        std::shared_ptr<SourceExecutionCommandService> commands;
        // Plans and starts the items.
        std::shared_ptr<DownloadSubmitter> submitter;
        // Extracts the items once their site's breaker lets them, with their cookies.
        std::shared_ptr<LeasedExtraction> extraction;
        // The media library of a brand that files downloads into it; none otherwise.
        std::shared_ptr<HomeLibraryServices> library;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<ExecutionDownloads> downloads;
        std::shared_ptr<ExecutionNotifications> notifications;
        std::shared_ptr<ExecutionOrganization> organization;
        std::shared_ptr<LaunchAtLoginNotice> launchAtLogin;
        // The brand keeps every download in a confirmed Library Root.
        bool requiresLibraryRoot = false;
        QString productName;
    };

    explicit ExecutionEngine(Ports ports, QObject* parent = nullptr);
    ~ExecutionEngine() override;

    // A playlist sheet's submission becomes a stored execution that starts
    // running; false when the Library Root was not confirmed, the engine
    // was disposed or storing failed (told by `acceptFailed`).
    QCoro::Task<bool> acceptPlaylistExecution(PlaylistExecutionSubmission submission) override;
    // A source picker's or the header's automatic selection becomes a durable
    // source execution; the header keeps its own field (`clearInputOnAccept`
    // false) and its single media get an id beginning "hero-".
    QCoro::Task<bool> acceptSourceBrowseExecution(SourceBrowseDownloadSubmission submission,
                                                  bool clearInputOnAccept = true) override;
    // Stores the acceptance through the command service, then runs the stored
    // execution (a replay too); fails like the service, and then runs nothing.
    QCoro::Task<SourceExecutionAcceptanceResult> acceptDurableSourceExecution(SourceExecutionAcceptance acceptance);
    // Stores every execution of a planned mixed batch in one transaction the
    // same way, then runs each.
    QCoro::Task<QList<SourceExecutionAcceptanceResult>> acceptDurableSourceBatch(BatchAcceptancePlan plan) override;
    const std::shared_ptr<LaunchAtLoginNotice>& launchAtLogin() const override { return m_ports.launchAtLogin; }
    const QString& productName() const override { return m_ports.productName; }
    // Completes once the preparation coordinator is idle; does nothing once
    // disposed or while the work admission gate grants no lease, and fails
    // when the playlist execution coordinator cannot be built.
    QCoro::Task<> runPlaylistExecution(QString executionId) override;
    // The same run, owned by the engine: what it throws is logged here.
    void startPlaylistExecution(const QString& executionId) override;
    // Start-up: items left in preparation by the previous run go back to be
    // prepared, and every unfinished execution is queued again.
    QCoro::Task<> resumePlaylistExecutions();
    void disposeSourcePreparationCoordinator();
    bool isDisposed() const { return m_disposal.ended(); }

    const std::shared_ptr<PendingHeroChoices>& pendingHeroChoices() const override { return m_heroChoices; }
    // The playlist execution coordinator, built on first use; a build that
    // failed (the tools were not ready) is tried again by the next caller.
    QCoro::Task<std::shared_ptr<PlaylistExecutionCoordinator>> playlistExecutionCoordinator();
    // Builds the command stored for a playlist submission.
    static PlaylistExecutionCommand playlistExecutionCommand(const PlaylistExecutionSubmission& submission,
                                                             QString executionId,
                                                             std::optional<QString> resolvedCollectionId,
                                                             std::optional<QString> destinationPath);
    // Files the command as the user chose before the start: the chosen
    // collection (none is Unsorted) or a new top-level one, and the chosen
    // player playlist or a new one.
    static void organizeCommand(PlaylistExecutionCommand& command, const LibraryOrganizationScope& scope);

private:
    using PlaylistCoordinatorValue = AsyncValue<std::shared_ptr<PlaylistExecutionCoordinator>>;

    bool mounted() const { return !m_disposal.ended(); }
    bool presetNeedsLibraryRoot() const { return m_ports.requiresLibraryRoot; }
    // Stores the playlist execution under its library place and tells it was
    // accepted; false when the engine went meanwhile.
    QCoro::Task<bool> storePlaylistExecution(PlaylistExecutionSubmission submission, QString executionId);
    // What a stored selection became: how many items it holds once repeats
    // are dropped, and whether watching live needs the app to be launched at
    // login first.
    struct AcceptedSelection {
        int itemCount = 0;
        bool asksForLaunchAtLogin = false;
    };
    // Stores the selection as a durable source execution. None when the engine
    // went before it was stored.
    QCoro::Task<std::optional<AcceptedSelection>> acceptSourceSelection(SourceBrowseDownloadSubmission submission,
                                                                        QString executionId);
    // Runs each step the coordinator hands out, each on its own.
    void runSteps(const QStringList& executionIds);
    QCoro::Task<> runStep(QString executionId);
    // Prepares one step under a permit of the pool, held until the step ends.
    QCoro::Task<SourcePreparationStepOutcome> prepareStep(std::shared_ptr<PermitPool> permits,
                                                          QString executionId);
    // Queues every execution the repository can take up again, oldest first.
    QCoro::Task<> queueRecoverable();
    bool gateClosed() const;
    void onWorkAdmissionChanged();
    QCoro::Task<> recoverAfterReopening();
    void reportPreparationFailure(const QString& label, const std::exception_ptr& error);
    QCoro::Task<std::shared_ptr<PlaylistExecutionCoordinator>> buildPlaylistExecutionCoordinator();
    // Starts the run of every stored execution, each on its own.
    void runAccepted(const QList<SourceExecutionAcceptanceResult>& results);
    // The run after a stored acceptance; its failure is logged, never thrown.
    QCoro::Task<> runAfterAcceptance(QString executionId);
    // Where the submission's downloads go: the Library Root's destination when
    // a collection is made or the brand needs it, else the preset's folder,
    // else the download folder.
    QCoro::Task<QString> sourceDestination(SourceBrowseDownloadSubmission submission);
    // The Library Root and, under it, the folder of the destination collection.
    QCoro::Task<std::pair<std::optional<QString>, QString>> libraryDestination();
    // Still mounted and, where a library folder or the brand needs it, the
    // Library Root confirmed.
    QCoro::Task<bool> admitsAcceptance(bool asksForLibraryFolder);
    QCoro::Task<bool> confirmLibraryRoot();

    Ports m_ports;
    std::shared_ptr<PendingHeroChoices> m_heroChoices;
    std::shared_ptr<ExecutionItemMaterializer> m_materializer;
    std::shared_ptr<SourcePreparationCoordinator> m_preparation;
    std::optional<PlaylistCoordinatorValue> m_playlistCoordinator;
    bool m_admissionClosed = false;
    // Ends when the engine is disposed; runs and recoveries in flight stop there.
    LifetimeScope m_disposal;
};

} // namespace korvel
