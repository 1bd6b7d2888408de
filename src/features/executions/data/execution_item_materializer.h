#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/playlist_execution_session.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/executions/data/execution_engine_ports.h"
#include "features/executions/domain/extracted_execution_item.h"
#include "features/playlists/domain/playlist_execution_item.h"
#include "features/download_submission/domain/playlist_materialization_result.h"
#include "features/download_submission/domain/batch_download_plan.h"
#include "features/download_submission/domain/download_submitter.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class Clock;
class HomeLibraryServices;
class LeasedExtraction;
class LibraryOrganizationScope;
class PendingHeroChoices;
class PlaylistExecutionRepository;
class SourceExecutionRepository;

// Turns one claimed execution item into downloads for the playlist execution
// coordinator: organises the execution, restarts a deferred live download,
// extracts the item, plans it from its preset (an automatic single start
// waits for the user's choice when nothing matches) and starts it inside the
// execution's library organisation and group. TikTok posts start their
// chosen outputs instead. Expected failures are answered; errors of the
// organisation, the repositories and the start escape to the coordinator.
class ExecutionItemMaterializer final : public std::enable_shared_from_this<ExecutionItemMaterializer> {
public:
    // Every part is required but the library; a missing one throws at
    // construction, naming it.
    struct Ports {
        std::shared_ptr<DownloadSubmitter> submitter;
        // Extracts the item once its site's breaker lets it, with the URL's cookies.
        std::shared_ptr<LeasedExtraction> extraction;
        // The media library of a brand that files downloads into it; none otherwise.
        std::shared_ptr<HomeLibraryServices> library;
        std::shared_ptr<PlaylistExecutionRepository> repository;
        std::shared_ptr<SourceExecutionRepository> sourceRepository;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<PendingHeroChoices> heroChoices;
        std::shared_ptr<ExecutionOrganization> organization;
        // Restarts live downloads deferred at start-up.
        std::shared_ptr<ExecutionDownloads> downloads;
        // The life of the engine that owns this: once it ends, nothing more starts.
        std::optional<Lifetime> engineLife;
    };

    explicit ExecutionItemMaterializer(Ports ports);

    QCoro::Task<PlaylistMaterializationResult>
    materializePlaylistExecutionItem(PlaylistExecutionSession session, PlaylistExecutionItem item,
                                     VideoPreview preview);

    // A playlist item's plan from its preset, never asking the user: all
    // images of a gallery, the preset's matching quality, the audio-only
    // quality, else noMatch. None when the preset could not be read.
    static std::optional<BatchDownloadPlan> presetPlan(const ExtractedExecutionItem& extracted);

private:
    // State, not a guard: the engine runs and the road is not shut down.
    bool mounted() const;
    // The same state as the road's continue test.
    DownloadSubmitter::ContinueTest continueTest() const;
    QCoro::Task<PlaylistMaterializationResult> resumeDeferredLive(qint64 downloadId);
    // What became of the item once the road decided its start.
    QCoro::Task<PlaylistMaterializationResult> settleStart(PlaylistExecutionSession session,
                                                           BatchDownloadDecision decision);
    // The execution's provisional collection stays once a download was filed into it.
    QCoro::Task<> settleProvisionalCollection(PlaylistExecutionSession session);

    Ports m_ports;
};

} // namespace korvel
