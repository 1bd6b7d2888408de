#pragma once

#include "bridge/engine_lib_api.h"

namespace korvel::test {

// The process's bridge brought up on the engine library of this build, the
// way the app starts it (once per test process).
bridge::EngineLibApi& realEngine();
// Where that engine writes its panic reports.
QString realEnginePanicDir();

} // namespace korvel::test
