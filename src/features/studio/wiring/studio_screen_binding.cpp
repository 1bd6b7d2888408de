/*
 * Builds the studio screen's controller from the container's shared services. Each port is filled
 * with an adapter from this folder or a provider's object, the ports are moved into the
 * controller, and then the start-up work is begun. The order at the end matters: the engine check
 * starts first, the subtitle clean-up second, and a waiting launch request is taken last.
 */
#include "features/studio/wiring/studio_screen_binding.h"

#include "core/binaries/tool_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/clipboard/clipboard_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/ui/app_file_picker_provider.h"
#include "core/utils/async/detach.h"
#include "features/conversion/domain/conversion_providers.h"
#include "features/conversion/presentation/studio_launch.h"
#include "features/conversion/presentation/studio_output_dir.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/player/wiring/desktop_player_parts.h"
#include "features/studio/presentation/studio_presets_notifier.h"
#include "features/studio/presentation/studio_recent_jobs_model.h"
#include "features/studio/presentation/studio_screen_controller.h"
#include "features/studio/wiring/queue_studio_jobs.h"
#include "features/studio/wiring/studio_denoise_engine.h"
#include "features/studio/wiring/studio_loudness.h"
#include "features/studio/wiring/studio_silence_scan.h"
#include "features/studio/wiring/studio_speech_engine.h"
#include "features/studio/wiring/studio_subtitle_files.h"

#include <QDir>

namespace korvel {

StudioScreenController* createStudioScreen(ProviderContainer& container, std::shared_ptr<PlayerScreens> players,
                                           QObject* parent) {
    // One jobs object serves both the recent list and the controller, so both work on the same
    // queue.
    const std::shared_ptr<StudioJobs> queue = queueStudioJobs(container.readShared(conversionQueueProvider),
                                                              container.readShared(conversionRepositoryProvider));
    StudioRecentJobsModel::Services jobs;
    jobs.queue = queue;
    // `players` is used up here. The controller's own `players` port, set further down, is a
    // separate player factory.
    jobs.players = std::move(players);
    jobs.clipboard = container.readShared(clipboardServiceProvider);
    jobs.clock = container.readShared(clockProvider);
    auto* recent = new StudioRecentJobsModel(std::move(jobs));
    StudioScreenController::Services services;
    services.queue = queue;
    services.probe = engineStudioProbe(container.readShared(probeMediaUseCaseProvider));
    services.outputDir = container.readShared(studioOutputDirProvider);
    services.outputName = container.readShared(studioOutputNameProvider);
    services.launches = container.readShared(studioLaunchRequestProvider);
    services.picker = container.readShared(appFilePickerProvider);
    services.loudness = ffmpegStudioLoudness(managedFfmpeg(container.readShared(binaryManagerProvider)));
    // The silence scan and the subtitle reads share this gate, so their ffmpeg runs draw on the
    // same output permits.
    const std::shared_ptr<ProcessWorkAdmissionGate> gate = container.readShared(processWorkAdmissionGateProvider);
    services.silence = ffmpegStudioSilenceScan(managedFfmpeg(container.readShared(binaryManagerProvider)), gate);
    const std::shared_ptr<PathService> paths = container.readShared(pathServiceProvider);
    // Stream reads work in the temporary directory, as their files are needed only during the
    // read. The SRT files for jobs go to `subs` under the application support directory, because
    // stored jobs can still name them after a restart.
    services.subtitleFiles = ffmpegStudioSubtitleFiles(managedFfmpeg(container.readShared(binaryManagerProvider)), gate,
                                                       paths->temporaryDirectory(),
                                                       QDir(paths->applicationSupportDirectory()).filePath(QStringLiteral("subs")),
                                                       container.readShared(clockProvider));
    services.speech = whisperStudioSpeech(container.readShared(whisperServiceProvider),
                                          managedFfmpeg(container.readShared(binaryManagerProvider)));
    services.denoiseEngine = deepFilterStudioEngine(container.readShared(deepFilterServiceProvider));
    // Worked out once here, so the budget stays the same for as long as this studio exists.
    services.machine.reverseBudgetBytes = reverseMemoryBudget();
    services.presets = container.readShared(studioPresetsProvider);
    services.players = mpvPlayerFactory();
    services.downloads = container.readShared(downloadQueueListProvider);
    services.clock = container.readShared(clockProvider);
    // Taken before `services` is moved away: the clean-up below needs the same object, and the
    // moved-from member would be null by then.
    const std::shared_ptr<StudioSubtitleFiles> subtitleFiles = services.subtitleFiles;
    auto* studio = new StudioScreenController(std::move(services), recent, parent);
    // Whether the AI denoise engine is there is looked at before a request
    // set before the studio existed is taken.
    detach(studio->refreshDenoiseEngine(), studio);
    // The clean-up first waits for the queue to load its jobs, so it is detached and does not hold
    // up the creation of the screen.
    detach(removeStaleSubtitleFiles(container.readShared(conversionQueueProvider), subtitleFiles), studio);
    studio->consumeLaunch();
    return studio;
}

} // namespace korvel
