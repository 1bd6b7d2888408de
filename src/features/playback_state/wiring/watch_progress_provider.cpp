/*
 * Builds the resume-point service from the preferences, the clock and a callback that marks a
 * download watched. The callback starts the store update and returns without handing its result
 * back to the service.
 */
#include "features/playback_state/wiring/watch_progress_provider.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/async/detach.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/playback_state/domain/watch_progress_service.h"

namespace korvel {

const Provider<WatchProgressService>
    watchProgressServiceProvider(QStringLiteral("watchProgressServiceProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<DownloadRepositoryImpl> repository = ref.watchShared(downloadRepositoryProvider);
        auto markWatched = [repository](qint64 downloadId) {
            // Captures nothing and takes the store and id as parameters: a coroutine copies its
            // parameters into its frame, while captures stay in the lambda object, which is gone
            // once the callback returns.
            auto marking = [](std::shared_ptr<DownloadRepositoryImpl> store, qint64 id) -> QCoro::Task<> {
                auto updating = store->updateIsWatched(id);
                co_await std::move(updating);
            };
            detach(marking(repository, downloadId), nullptr);
        };
        return std::make_shared<WatchProgressService>(ref.watchShared(sharedPreferencesProvider),
                                                      ref.watchShared(clockProvider), markWatched);
    });

} // namespace korvel
