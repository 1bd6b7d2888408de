/*
 * Builds the source of fresh links from the gallery-dl data source and the video extraction use
 * case, watching both.
 */
#include "features/downloads/wiring/link_refresh_providers.h"

#include "features/downloads/data/extractor_fresh_link_source.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/wiring/extraction_use_case_provider.h"
#include "features/extraction/wiring/gallery_dl_providers.h"

namespace korvel {

// The return type is named because the factory makes a derived class for a provider of the
// interface.
const Provider<FreshLinkSource> freshLinkSourceProvider(
    QStringLiteral("freshLinkSourceProvider"), [](ProviderRef& ref) -> std::shared_ptr<FreshLinkSource> {
        return std::make_shared<ExtractorFreshLinkSource>(ref.watchShared(galleryDlDataSourceProvider),
                                                          ref.watchShared(extractVideoInfoUseCaseProvider));
    });

} // namespace korvel
