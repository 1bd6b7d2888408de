#pragma once

#include "core/network/backend_client.h"

#include <QProcessEnvironment>

namespace korvel {

// The backend a process talks to, read once at its start: a staging or test
// backend stands in through KORVEL_BACKEND_ORIGIN (its origin), and
// KORVEL_BACKEND_CA names a PEM file whose certificates are trusted beside
// the system's for every request to that origin. A certificate file that
// cannot be read is logged and ignored; verification always stays on.
BackendEndpoint backendEndpointFromEnvironment(const QProcessEnvironment& environment);

} // namespace korvel
