/*
 * Passes the row to the gallery control's own plan check; a null control is accepted, and the
 * short-circuit then answers false without a call.
 */
#include "features/download_runtime/data/run_sources/gallery_route_plan_check.h"

#include "features/download_runtime/data/orchestration_control/download_control_ports.h"

namespace korvel {

GalleryRoutePlanCheck::GalleryRoutePlanCheck(std::shared_ptr<const GalleryDownloadControl> gallery)
    : m_gallery(std::move(gallery)) {}

bool GalleryRoutePlanCheck::isReadable(const DownloadEntity& row) const {
    return m_gallery && m_gallery->hasReadablePlan(row);
}

} // namespace korvel
