#pragma once

#include "core/providers/provider.h"

#include <functional>
#include <memory>

namespace korvel {

class TikTokAuthorSearchDataSource;
class TikTokAuthorSearchNotifier;

// Over the shared client, the resolver's one request queue and its host.
extern const Provider<TikTokAuthorSearchDataSource> tiktokAuthorSearchDataSourceProvider;
// A fresh creator search for each sheet, which disposes it on closing.
extern const Provider<std::function<std::shared_ptr<TikTokAuthorSearchNotifier>()>>
    tiktokAuthorSearchNotifierFactoryProvider;

} // namespace korvel
