#pragma once

#include <memory>

namespace korvel {

class ProcessCancellation;

// A cancellation of its own, completed too when `parent` (if any) completes.
std::shared_ptr<ProcessCancellation> linkedCancellation(const std::shared_ptr<ProcessCancellation>& parent);

} // namespace korvel
