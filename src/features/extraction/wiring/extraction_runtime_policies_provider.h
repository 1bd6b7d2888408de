#pragma once

#include "core/providers/provider.h"

namespace korvel::ports {
class ExtractionRuntimePolicies;
}

namespace korvel {

// The rules extraction applies to its failures and the page contexts it
// stamps, shared with the downloads through the process's referer holder.
extern const Provider<ports::ExtractionRuntimePolicies> extractionRuntimePoliciesProvider;

} // namespace korvel
