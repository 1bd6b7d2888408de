/*
 * Declares the DownloadSubmitter that works through a shared HomeDownloadController, holding no
 * other state. The getters answer at once, while the tasks must be awaited for their result. Task
 * arguments are taken by value, so they live in the coroutine frame and a caller's temporaries may
 * go away during the await.
 */
#pragma once

#include "features/url_intake/domain/download_submitter.h"

#include <memory>

namespace korvel {

class HomeDownloadController;

// The download road as the URL field's download flows run it, without their
// dialogs: the same extraction breaker, cookies, plans and starts.
class HomeDownloadSubmitter final : public DownloadSubmitter {
public:
    // The controller must not be null, since every method dereferences it without a test.
    explicit HomeDownloadSubmitter(std::shared_ptr<HomeDownloadController> controller);

    // Reports the controller's disposal, which is separate from its lifetime: the object still
    // exists here after it was disposed.
    bool isShutDown() const override;
    SettingsState currentSettings() const override;
    ProxyRouteSnapshot currentProxyRoute() const override;
    TextLookup translations() const override;
    std::shared_ptr<HomeLibraryServices> library() const override;
    std::shared_ptr<PlaylistContextHolder> playlistContexts() const override;

    QCoro::Task<std::optional<VideoPreview>> preview(QString url) override;
    QCoro::Task<bool> waitForExtraction(QString url, ContinueTest canContinue) override;
    QCoro::Task<Result<VideoInfo>> extract(ExtractionRequest request) override;
    QCoro::Task<BatchDownloadPlan> planByPreset(VideoInfo info, ContinueTest canContinue,
                                                FormatPresetExtended preset) override;
    QCoro::Task<BatchDownloadDecision> startPlan(VideoInfo info, BatchDownloadPlan plan, ContinueTest canContinue,
                                                 ProxyRouteSnapshot route, SettingsState settings,
                                                 std::shared_ptr<LibraryOrganizationScope> library) override;
    QCoro::Task<PlaylistMaterializationResult> startTikTokItem(PlaylistExecutionItem item,
                                                               std::optional<VideoPreview> preview,
                                                               ProxyRouteSnapshot route,
                                                               PlaylistMaterializationSession session,
                                                               SettingsState settings) override;

private:
    // Shared ownership, so the controller cannot be destroyed before the submitter that uses it.
    std::shared_ptr<HomeDownloadController> m_controller;
};

} // namespace korvel
