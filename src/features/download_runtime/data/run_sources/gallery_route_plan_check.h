#pragma once

#include "features/download_runtime/domain/runtime/download_start_plan_ports.h"

#include <memory>

namespace korvel {

class GalleryDownloadControl;

// Whether the gallery route reads a row's saved plan; no row is readable
// without a route.
class GalleryRoutePlanCheck final : public GalleryPlanCheck {
public:
    explicit GalleryRoutePlanCheck(std::shared_ptr<const GalleryDownloadControl> gallery);
    bool isReadable(const DownloadEntity& row) const override;

private:
    std::shared_ptr<const GalleryDownloadControl> m_gallery;
};

} // namespace korvel
