/*
 * Defines the provider whose factory makes the object joining requesters to the shell.
 */
#include "core/navigation/download_detail_requests.h"

namespace korvel {

const Provider<DownloadDetailRequests> downloadDetailRequestsProvider(
    QStringLiteral("downloadDetailRequestsProvider"), [](ProviderRef&) { return std::make_shared<DownloadDetailRequests>(); });

} // namespace korvel
