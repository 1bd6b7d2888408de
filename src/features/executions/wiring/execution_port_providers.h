#pragma once

#include "core/providers/provider.h"
#include "features/executions/domain/playlist_execution_watch.h"

#include <memory>

namespace korvel {

class ExecutionEnginePort;
class ExecutionNotifications;
class PlaylistExecutionControls;
class PlaylistExecutionItemRemoval;
class PlaylistExecutionPageSource;
class PlaylistExecutionSessionList;
class ProviderContainer;
class SourceExecutionActivity;
class SourceExecutionControls;
class SourceLiveWatch;
struct SourceLiveAdmissionSlot;

// The durable executions as the screens hold them: each provider yields a
// domain port over the container's one object behind it.
extern const Provider<ExecutionEnginePort> executionEnginePortProvider;
// The notifications that finished runs left pending, published through the
// source executions' notification delivery.
extern const Provider<ExecutionNotifications> executionNotificationsProvider;
extern const Provider<PlaylistExecutionControls> playlistExecutionControlsProvider;
extern const Provider<PlaylistExecutionItemRemoval> playlistExecutionItemRemovalProvider;
extern const Provider<PlaylistExecutionSessionList> playlistExecutionSessionListProvider;
extern const Provider<PlaylistExecutionHistorySummaryWatch> playlistExecutionHistorySummaryWatchProvider;
extern const Provider<SourceExecutionActivity> sourceExecutionActivityProvider;
extern const Provider<SourceExecutionControls> sourceExecutionControlsProvider;
extern const Provider<SourceLiveWatch> sourceLiveWatchProvider;
// The live watch's one admission slot.
extern const Provider<SourceLiveAdmissionSlot> sourceLiveAdmissionProvider;

// The live pages of an execution's items from the container's family of pages.
std::shared_ptr<PlaylistExecutionPageSource> playlistExecutionPageSource(ProviderContainer& container);

} // namespace korvel
