#pragma once

#include "core/providers/provider.h"

namespace korvel {

class DownloadRepositoryImpl;

// The process's one download store, with the vault's rules for downloads
// saved into its inbox.
extern const Provider<DownloadRepositoryImpl> downloadRepositoryProvider;

} // namespace korvel
