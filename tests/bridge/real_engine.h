#pragma once

#include "bridge/engine_api_source.h"
#include "bridge/engine_lib_api.h"

#include <memory>

namespace korvel::test {

// The process's bridge brought up on the engine library of this build, the
// way the app starts it (once per test process).
bridge::EngineLibApi& realEngine();
// The same engine as the parts that talk to it are given it: brought up at
// their first call.
std::shared_ptr<const bridge::EngineApiSource> realEngineSource();
// Where that engine writes its panic reports.
QString realEnginePanicDir();

} // namespace korvel::test
