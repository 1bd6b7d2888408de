#pragma once

#include "core/network/pinned_fetch.h"

namespace korvel {

// Where a download's thumbnail may come from; the download's own hosts are
// the ones allowed at any address.
using ThumbnailSourcePolicy = AddressPolicy;

} // namespace korvel
