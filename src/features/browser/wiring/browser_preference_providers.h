#pragma once

#include "core/providers/provider.h"
#include "features/browser/presentation/browser_switch.h"
#include "features/browser/presentation/search_engine.h"

namespace korvel {

// The in-app browser's switches and its address bar's engine, each over the
// process's shared preferences.
extern const Provider<BrowserSwitchNotifier> adBlockEnabledProvider;
extern const Provider<BrowserSwitchNotifier> popupBlockEnabledProvider;
extern const Provider<BrowserSwitchNotifier> mediaSniffingEnabledProvider;
extern const Provider<BrowserSwitchNotifier> httpsEnforcementEnabledProvider;
extern const Provider<SearchEngineNotifier> selectedSearchEngineProvider;

} // namespace korvel
