#pragma once

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/network/proxy_url.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/playlist_placement.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/extraction/domain/usecases/continue_test.h"
#include "features/settings/domain/format_preset.h"
#include "features/settings/domain/settings_state.h"
#include "features/download_submission/domain/batch_download_plan.h"
#include "features/download_submission/domain/execution_materialization.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

class HomeLibraryServices;
class LibraryOrganizationScope;

// An extracted item the road records, plans and starts in one go.
struct ExtractedItemStart {
    // The URL that was extracted, as the extraction history keeps it.
    QString url;
    VideoInfo info;
    // The preset, or why it could not be read: then the start ends with
    // that error once the extraction is recorded.
    Result<FormatPresetExtended> preset;
    // The plan made already; without one the road plans by the preset
    // taken as the active preset, asking nobody.
    std::optional<BatchDownloadPlan> plan;
    PlaylistPlacement placement;
    ProxyRouteSnapshot route;
    SettingsState settings;
    // The library organisation the start is filed into.
    std::shared_ptr<LibraryOrganizationScope> library;
    // The batch the item belongs to: its outputs into the vault are reserved
    // under this lease, shared by every item of the batch; the start's own
    // lease when empty.
    QString vaultLease;
};

// The download road below every screen: record an extracted item, plan its
// download by a preset or the saved choice, and start what was planned.
// Durable executions start their items through it; no dialog opens on the way.
class DownloadSubmitter {
public:
    using ContinueTest = korvel::ContinueTest;
    virtual ~DownloadSubmitter() = default;

    // The continue test of work started for an owner: it holds while the
    // owner lives and the road is not shut down. The road answers it from
    // its own side, never by calling back into the owner.
    static ContinueTest whileRunning(std::weak_ptr<const DownloadSubmitter> road, Lifetime owner) {
        return [road = std::move(road), owner] {
            const std::shared_ptr<const DownloadSubmitter> live = road.lock();
            return owner && live && !live->isShutDown();
        };
    }

    // True once the road was shut down: nothing more starts through it.
    virtual bool isShutDown() const = 0;
    virtual SettingsState currentSettings() const = 0;
    // The folder a start saves into when neither it nor its preset names
    // one: the download folder setting once it holds one, else the system's.
    virtual QString baseFolder() const = 0;
    // The proxy route of the settings as they stand.
    virtual ProxyRouteSnapshot currentProxyRoute() const = 0;
    // Translations of the keys failures carry.
    virtual TextLookup translations() const = 0;
    // The media library of a brand that files downloads into it; none otherwise.
    virtual std::shared_ptr<HomeLibraryServices> library() const = 0;

    // A light preview; none when nothing could be fetched.
    virtual QCoro::Task<std::optional<VideoPreview>> preview(QString url) = 0;
    // Keeps the extraction in the extraction history, then plans the item
    // and starts a ready plan with its playlist placement carried on its
    // start requests. Once `canContinue` fails after the record nothing is
    // planned: cancelled. A plan that matched nothing starts nothing and
    // answers noMatch. The failure is the unreadable preset's own error.
    virtual QCoro::Task<Result<BatchDownloadDecision>> startExtracted(ExtractedItemStart start,
                                                                      ContinueTest canContinue) = 0;
    // A TikTok post's chosen outputs, each a download of its own, all or none.
    virtual QCoro::Task<PlaylistMaterializationResult>
    startTikTokItem(MaterializedItem item, std::optional<VideoPreview> preview, ProxyRouteSnapshot route,
                    PlaylistMaterializationSession session, SettingsState settings) = 0;
};

} // namespace korvel
