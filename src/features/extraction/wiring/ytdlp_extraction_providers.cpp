/*
 * Presents the yt-dlp data source to extraction behind its port by wrapping it in an adapter,
 * which is rebuilt whenever the watched source is.
 */
#include "features/extraction/data/ytdlp_extraction/ytdlp_extraction_providers.h"

#include "core/providers/provider_container.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/extraction/data/ytdlp_extraction/ytdlp_extraction_source.h"

namespace korvel {

const Provider<ports::YtDlpDataSource> extractionYtDlpProvider(
    QStringLiteral("extractionYtDlpProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<ports::YtDlpDataSource> {
        return std::make_shared<YtDlpExtractionSource>(ref.watchShared(ytdlpDataSourceProvider));
    });

} // namespace korvel
