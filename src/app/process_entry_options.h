#pragma once

#include "app/child_window_entry.h"
#include "app/engine_starter.h"
#include "core/network/backend_client.h"
#include "core/platform/clock.h"
#include "core/platform/path_service.h"
#include "core/platform/timer_source.h"

#include <QStringList>
#include <map>
#include <memory>

namespace korvel {

class SingleInstance;

struct ProcessEntryOptions {
    QStringList arguments;            // without the program name
    QString executableDir;            // where the engine library must lie
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;
    KnownFolderLookup knownFolders = platformKnownFolder;
    std::shared_ptr<EngineStarter> engine; // none until the engine is available
    std::map<QString, std::shared_ptr<ChildWindowEntry>> childWindows;
    bool showWindow = true;           // tests render offscreen without showing
    // Where later launches hand over their arguments; none in tests.
    SingleInstance* singleInstance = nullptr;
    // Where the maker's API answers; tests point it at the loopback.
    BackendEndpoint backend;
    // Whether a previous session's crash is looked up in the system journal;
    // tests keep the machine's journal, and its slow reads, out of their runs.
    bool readSystemJournal = true;
};

} // namespace korvel
