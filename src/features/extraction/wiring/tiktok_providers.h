#pragma once

#include "core/providers/provider.h"

namespace korvel {

class TikwmRequestQueue;
class TikwmDataSource;
class TikTokCatalogDataSource;

// Every request to the TikTok resolver service goes through this one queue.
extern const Provider<TikwmRequestQueue> tikwmRequestQueueProvider;
// The resolver client over the application's shared HTTP client.
extern const Provider<TikwmDataSource> tikwmDataSourceProvider;
// Shared and briefly kept resolutions of TikTok posts.
extern const Provider<TikTokCatalogDataSource> tiktokCatalogDataSourceProvider;

} // namespace korvel
