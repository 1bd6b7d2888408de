/*
 * Fills the options of the full-window player with tools built from services in the container. The
 * ffmpeg path is not looked up here: the tools receive a coroutine that asks the binary manager
 * when a tool calls it. The call must come before the playback is built from these options, and it
 * ends by handing over to the subtitle search binding, which sets the one subtitle port left open
 * here.
 */
#include "features/playback_state/wiring/playback_state_providers.h"
#include "features/player/wiring/full_player_tools.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/ui/app_file_picker.h"
#include "core/ui/app_file_picker_provider.h"
#include "features/playback_state/domain/player_prefs_service.h"
#include "features/playback_state/wiring/player_state_providers.h"
#include "features/player/data/player_ffmpeg_tools.h"
#include "features/player/data/player_screenshot_tool.h"
#include "features/player/data/player_trim_use_case.h"
#include "features/player/wiring/subtitle_search_wiring.h"

namespace korvel {

namespace {

class AppSubtitleFilePicker final : public SubtitleFilePicker {
public:
    explicit AppSubtitleFilePicker(std::shared_ptr<AppFilePicker> picker)
        : m_picker(std::move(picker))
    {
    }
    QCoro::Task<std::optional<QString>> pick(QString title, QStringList extensions) override
    {
        auto picking = m_picker->pickFiles(std::move(title), FilePickType::custom, std::move(extensions));
        const std::optional<std::vector<PickedFile>> picked = co_await std::move(picking);
        // A missing answer and an empty list mean the same to the caller: no file was picked.
        if (!picked || picked->empty())
            co_return std::nullopt;
        // Just the first file counts, even if the picker returns several.
        co_return picked->front().path;
    }

private:
    std::shared_ptr<AppFilePicker> m_picker;
};

} // namespace

void bindFullPlayerTools(DesktopPlayback::Options& options, ProviderContainer& container)
{
    // Held weakly because the lambda is copied into long-lived tools, which must not keep the
    // manager alive by themselves.
    const std::weak_ptr<BinaryManager> binaries = container.readShared(binaryManagerProvider);
    const PlayerScreenshotTool::ToolPath ffmpeg = [binaries]() -> QCoro::Task<std::optional<QString>> {
        // The locked pointer lives in the coroutine frame and keeps the manager alive across the
        // await below. The capture is read before any suspension, as captures belong to the lambda
        // object and not to the frame.
        const auto manager = binaries.lock();
        if (!manager)
            co_return std::nullopt;
        co_return co_await manager->getBinaryPath(BinaryType::ffmpeg);
    };
    // One object serves both `playerFfmpeg` and the trim use case; the screenshot tool gets its
    // own copy of the path lookup.
    const auto tools =
        std::make_shared<PlayerFfmpegTools>(ffmpeg, container.readShared(processWorkAdmissionGateProvider));
    options.playerFfmpeg = tools;
    options.playerTrim = std::make_shared<TrimVideoUseCase>(tools);
    options.playerScreenshots = std::make_shared<PlayerScreenshotTool>(ffmpeg);
    options.fullscreen = container.readShared(isFullscreenProvider);
    options.videoSubtitles.prefs = container.readShared(playerPrefsServiceProvider);
    options.videoSubtitles.preferences = container.readShared(sharedPreferencesProvider);
    options.videoSubtitles.picker = std::make_shared<AppSubtitleFilePicker>(container.readShared(appFilePickerProvider));
    bindSubtitleSearch(options, container);
}

} // namespace korvel
