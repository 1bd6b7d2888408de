#pragma once

#include "core/providers/provider.h"

#include <memory>

namespace korvel {

class DownloadControlOperations;
class GalleryDownloadRoute;

// The gallery route of downloads. It deletes rows through the control
// operations, which in turn run gallery rows through it, so the operations
// are bound once both exist.
struct GalleryRouteBinding {
    std::shared_ptr<GalleryDownloadRoute> route;
    std::shared_ptr<std::weak_ptr<DownloadControlOperations>> control;
};
extern const Provider<GalleryRouteBinding> galleryRouteBindingProvider;

} // namespace korvel
