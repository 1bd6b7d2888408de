#pragma once

#include "core/providers/provider.h"

namespace korvel {

class WatchProgressService;

// Resume points over the shared preferences; a finished watch marks its row watched in the download store.
extern const Provider<WatchProgressService> watchProgressServiceProvider;

} // namespace korvel
