#pragma once

#include "features/download_runtime/domain/runtime/download_start_plan_ports.h"

namespace korvel {

// A restarted row's plan tells the downloads' log what it went without.
class DownloadsPlanLog final : public DownloadPlanLog {
public:
    void debug(const QString& line) const override;
};

} // namespace korvel
