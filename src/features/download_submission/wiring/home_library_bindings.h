#pragma once

#include "core/utils/async/lifetime.h"

#include <memory>

namespace korvel {

class HomeLibraryServices;
class ProviderContainer;
struct HomeLibrarySources;

// What the media library's services read in this container, each when asked.
HomeLibrarySources homeLibrarySources(ProviderContainer& container);

// The media library of a brand whose downloads are filed into it, over
// those sources: a new root, default collection or preset is seen at the
// next start; the Library Root questions end with `asker`.
std::shared_ptr<HomeLibraryServices> homeLibraryServicesFor(ProviderContainer& container, Lifetime asker);

} // namespace korvel
