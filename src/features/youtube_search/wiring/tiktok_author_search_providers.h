#pragma once

#include "core/providers/provider.h"


namespace korvel {

class TikTokAuthorSearchDataSource;
class TikTokAuthorSearchNotifierFactory;

// Over the shared client, the resolver's one request queue and its host.
extern const Provider<TikTokAuthorSearchDataSource> tiktokAuthorSearchDataSourceProvider;
// A fresh creator search for each sheet over the data source.
extern const Provider<TikTokAuthorSearchNotifierFactory> tiktokAuthorSearchNotifierFactoryProvider;

} // namespace korvel
