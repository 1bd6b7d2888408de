#pragma once

#include "app/app_entry_gate_ports.h"

#include <QPointer>

class QQmlApplicationEngine;

namespace korvel {

class ProviderContainer;

// The entry gate's roles over the container's tool manager, update watch,
// device playback probe, setup telemetry, analytics and error reporter, the
// session marker and the main window that `engine` shows.
EntryGatePorts rootEntryGatePorts(ProviderContainer& container, QPointer<QQmlApplicationEngine> engine);

} // namespace korvel
