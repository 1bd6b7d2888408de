#pragma once

#include "core/providers/provider.h"

namespace korvel {

class AppDatabase;

// The one database of the process: the brand's file under the support folder,
// opened on its worker at the first query and closed when the provider goes.
extern const Provider<AppDatabase> databaseProvider;

} // namespace korvel
