#pragma once

#include <QString>
#include <exception>

namespace korvel::browser {

// The acknowledgement code of a download the companion browser handed over
// and that became no row: the error's own code when it is one the companion
// can act on ("wifi_only_required", "vault_unlock_required",
// "vault_capacity_exceeded", "insufficient_disk_space",
// "library_root_confirmation_required"), carried as the text data of a
// download or network failure; "materialization_not_queued" for anything else.
QString rejectionCodeFor(const std::exception_ptr& error);

} // namespace korvel::browser
