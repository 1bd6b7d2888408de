/*
 * Defines the provider whose factory creates the DownloadRefererHolder as a shared object.
 */
#include "features/download_model/domain/services/download_referer_holder.h"

namespace korvel {

const Provider<DownloadRefererHolder> downloadRefererHolderProvider(
    QStringLiteral("downloadRefererHolderProvider"), [](ProviderRef&) { return std::make_shared<DownloadRefererHolder>(); });

} // namespace korvel
