#pragma once

#include "core/services/work_admission/release_once.h"

#include <memory>

namespace korvel {

// What every grant of the work admission gate returns.
class ProcessAdmissionLease final : public ReleaseOnce {
public:
    using ReleaseOnce::ReleaseOnce;
};

using AdmissionLease = std::shared_ptr<ProcessAdmissionLease>;

} // namespace korvel
