/*
 * Assembles the gallery-dl data source from lookups of its tools, a private folder, a clock and a
 * TikTok refresher. It is rebuilt when the binary manager or the TikTok catalog is replaced.
 */
#include "features/extraction/wiring/gallery_dl_providers.h"

#include "core/binaries/tool_providers.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/extraction/wiring/tiktok_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_collaborators.h"

#include <QDir>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The lookup holds the registry by shared pointer and so keeps it alive. The path is asked for at
// each call and not fixed when the provider is built, so a lookup follows what the registry
// currently answers.
GalleryDlDataSource::BinaryPathLookup toolLookup(std::shared_ptr<YtDlpToolRegistry> tools, BinaryType type) {
    return [tools, type]() { return tools->binaryPath(type); };
}

} // namespace

const Provider<GalleryDlDataSource>
    galleryDlDataSourceProvider(QStringLiteral("galleryDlDataSourceProvider"), [](ProviderRef& ref) {
        const auto tools = toolRegistryOver(ref.watchShared(binaryManagerProvider));
        GalleryDlDataSource::Options options;
        options.binaryPath = toolLookup(tools, BinaryType::galleryDl);
        options.ffmpegPath = toolLookup(tools, BinaryType::ffmpeg);
        options.privateFolder =
            ensureDirectory(QDir(ref.read(pathServiceProvider).applicationSupportDirectory()).filePath(u"gallery-dl"_s));
        options.clock = ref.readShared(clockProvider);
        const std::shared_ptr<TikTokCatalogDataSource> tiktok = ref.watchShared(tiktokCatalogDataSourceProvider);
        // Capturing the shared pointer keeps the catalog alive for as long as the refresher
        // exists.
        options.tiktokInfoRefresher = [tiktok](QString url, std::optional<QString> proxyUrl) {
            return tiktok->refreshInfo(std::move(url), std::move(proxyUrl));
        };
        return std::make_shared<GalleryDlDataSource>(std::move(options));
    });

} // namespace korvel
