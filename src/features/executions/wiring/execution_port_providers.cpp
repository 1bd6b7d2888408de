/*
 * Narrows the executions' stores and services to the domain ports the screens hold. Every provider
 * here except executionNotificationsProvider goes through portOf, which watches the provider of
 * the concrete object and hands the same shared object on under its port type. Two ports over one
 * repository therefore work on one object and share its state. The notifications port and the item
 * page source are built as adapters instead, since each has to translate calls and not just hide
 * members. Initialising these constants resolves no port: each one holds a lambda that needs a
 * ProviderRef to run.
 */
#include "features/executions/wiring/execution_port_providers.h"

#include "core/providers/current_value.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "features/executions/data/delivered_execution_notifications.h"
#include "features/executions/data/execution_engine.h"
#include "features/executions/data/playlist_store/playlist_execution_item_pages.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/executions/data/playlist_store/playlist_execution_sessions.h"
#include "features/executions/data/playlist_store/playlist_execution_streams.h"
#include "features/executions/data/source_live_watch_processor.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/executions/wiring/execution_engine_providers.h"
#include "features/executions/wiring/playlist_execution_item_page_source.h"
#include "features/executions/wiring/source_execution_providers.h"

namespace korvel {

namespace {

// The port's provider yields the object another provider builds, and is
// rebuilt with it.
template <class Port, class Object>
auto portOf(const Provider<Object>& object) {
    // The capture is a reference, so the provider passed in must outlive the lambda; the ones
    // passed here are namespace-scope constants. Binding the reference needs only the address, so
    // a provider from another translation unit may still be unconstructed at that moment. The
    // return converts shared_ptr<Object> to shared_ptr<Port>, which compiles only where Object is
    // a complete type convertible to the port, hence the data headers included above.
    return [&object](ProviderRef& ref) -> std::shared_ptr<Port> { return ref.watchShared(object); };
}

// The URL field's flows hand their playlists and sources to the engine and
// show what it accepted; defined here, beside the engine's port every
// process linking the executions reads.
class UrlFieldExecutionsPart final : public LinkedPart<ExecutionEnginePort> {
public:
    std::shared_ptr<ExecutionEnginePort> build(ProviderRef& ref) const override {
        // Asking for the port's provider and not the engine's gives the URL field the same entry
        // that other readers of the port use.
        return ref.watchShared(executionEnginePortProvider);
    }
};

const UrlFieldExecutionsPart urlFieldExecutionsPart;

} // namespace

const Provider<ExecutionEnginePort> executionEnginePortProvider(
    QStringLiteral("executionEnginePortProvider"), portOf<ExecutionEnginePort>(executionEngineProvider));

const Provider<ExecutionNotifications> executionNotificationsProvider(
    QStringLiteral("executionNotificationsProvider"), [](ProviderRef& ref) -> std::shared_ptr<ExecutionNotifications> {
        // A new adapter wraps the delivery service, so portOf does not fit. Watching the service
        // means the adapter is replaced together with it and does not go on publishing through an
        // old one.
        return std::make_shared<DeliveredExecutionNotifications>(
            ref.watchShared(sourceExecutionNotificationDeliveryProvider));
    });

const Provider<PlaylistExecutionControls> playlistExecutionControlsProvider(
    QStringLiteral("playlistExecutionControlsProvider"),
    portOf<PlaylistExecutionControls>(playlistExecutionRepositoryProvider));

// Same repository object as playlistExecutionControlsProvider, so a removal and a control command
// meet in one place.
const Provider<PlaylistExecutionItemRemoval> playlistExecutionItemRemovalProvider(
    QStringLiteral("playlistExecutionItemRemovalProvider"),
    portOf<PlaylistExecutionItemRemoval>(playlistExecutionRepositoryProvider));

const Provider<PlaylistExecutionSessionList> playlistExecutionSessionListProvider(
    QStringLiteral("playlistExecutionSessionListProvider"),
    portOf<PlaylistExecutionSessionList>(playlistExecutionSessionsProvider));

const Provider<PlaylistExecutionHistorySummaryWatch> playlistExecutionHistorySummaryWatchProvider(
    QStringLiteral("playlistExecutionHistorySummaryWatchProvider"),
    portOf<PlaylistExecutionHistorySummaryWatch>(playlistExecutionHistorySummariesProvider));

const Provider<SourceExecutionActivity> sourceExecutionActivityProvider(
    QStringLiteral("sourceExecutionActivityProvider"),
    portOf<SourceExecutionActivity>(sourceExecutionRepositoryProvider));

const Provider<SourceExecutionControls> sourceExecutionControlsProvider(
    QStringLiteral("sourceExecutionControlsProvider"),
    portOf<SourceExecutionControls>(sourceExecutionRepositoryProvider));

const Provider<SourceLiveWatch> sourceLiveWatchProvider(QStringLiteral("sourceLiveWatchProvider"),
                                                        portOf<SourceLiveWatch>(sourceLiveWatchProcessorProvider));

std::shared_ptr<PlaylistExecutionPageSource> playlistExecutionPageSource(ProviderContainer& container) {
    // No page is read here. The adapter keeps the family and looks a page up when watch() or
    // release() is called with a request.
    return std::make_shared<PlaylistExecutionItemPageSource>(
        CurrentFamilyValue(container, playlistExecutionItemsPageProvider));
}

} // namespace korvel
