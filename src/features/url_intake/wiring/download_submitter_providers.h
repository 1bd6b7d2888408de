#pragma once

#include "core/providers/provider.h"

namespace korvel {

class DownloadSubmitter;

// The download road without dialogs, as durable executions start their items.
extern const Provider<DownloadSubmitter> downloadSubmitterProvider;

} // namespace korvel
