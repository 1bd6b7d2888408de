/*
 * Builds the video info use case from its two extraction sources, yt-dlp and gallery-dl, together
 * with a circuit breaker and timers. The provider's callback gathers these through the ref and
 * hands them over in one dependencies object.
 */
#include "features/downloads/presentation/download_use_case_providers.h"

#include "core/binaries/tool_providers.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/downloads/data/gallerydl/gallery_dl_data_source.h"
#include "features/downloads/data/ytdlp/ytdlp_collaborators.h"
#include "features/downloads/data/ytdlp_extraction/ytdlp_extraction_providers.h"
#include "features/downloads/domain/usecases/extract_video_info_use_case.h"

#include <QDir>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Wraps the lookup so that the path is asked for at each call, not fixed when the provider is
// built. The closure shares ownership of the registry, which therefore lives as long as the
// closure does.
std::function<QCoro::Task<std::optional<QString>>()> toolPath(std::shared_ptr<YtDlpToolRegistry> tools,
                                                               BinaryType type) {
    return [tools, type]() { return tools->binaryPath(type); };
}

} // namespace

const Provider<ExtractVideoInfoUseCase>
    extractVideoInfoUseCaseProvider(QStringLiteral("extractVideoInfoUseCaseProvider"), [](ProviderRef& ref) {
        GalleryDlDataSource::Options gallery;
        gallery.binaryPath = toolPath(toolRegistryOver(ref.watchShared(binaryManagerProvider)), BinaryType::galleryDl);
        gallery.privateFolder =
            ensureDirectory(QDir(ref.read(pathServiceProvider).applicationSupportDirectory()).filePath(u"gallery-dl"_s));
        ExtractVideoInfoUseCase::Dependencies deps;
        deps.ytdlp = ref.watchShared(extractionYtDlpProvider);
        // The options are moved in, so the path lookup and the private folder have to be set
        // before this.
        deps.galleryDl = std::make_shared<GalleryDlDataSource>(std::move(gallery));
        deps.circuitBreaker = ref.watchShared(extractionCircuitBreakerProvider);
        deps.timers = ref.readShared(timerSourceProvider);
        return ExtractVideoInfoUseCase::create(std::move(deps));
    });

} // namespace korvel
