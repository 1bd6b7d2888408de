#pragma once

#include "core/providers/provider.h"

#include <memory>

namespace korvel {

// How many YouTube playlist sheets are open in the application. A sheet
// holds a lease while it shows; the shell leaves the destination alone for
// a captured playlist while any is open.
class PlaylistSheetOpenCount final {
public:
    // One open sheet; the count drops when the lease goes.
    using Lease = std::shared_ptr<void>;

    Lease open();
    int count() const { return *m_count; }

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
};

extern const Provider<PlaylistSheetOpenCount> playlistSheetOpenCountProvider;

} // namespace korvel
