#pragma once

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/url_intake_providers.h"
#include "notifier_fixture.h"

namespace korvel::test {

// A provider container with the downloads table in memory, virtual time and
// preferences in memory: what a shell runs over in the tests.
struct ShellContainer {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<FakeQueueStore> store = std::make_shared<FakeQueueStore>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>(store);
    MemoryStore preferences;
    std::unique_ptr<ProviderContainer> container;

    explicit ShellContainer(QList<DownloadEntity> rows = {}, PreferenceEntries settings = {})
        : preferences(makeMemoryStore(std::move(settings)))
    {
        store->rows = std::move(rows);
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithShared(preferences.store),
            firstLaunchFolderProvider.overrideWithValue([] { return QStringLiteral("/tmp"); }),
            clockProvider.overrideWithShared(clock),
            timerSourceProvider.overrideWithShared(timers),
            downloadQueueStoreProvider.overrideWithShared(store),
            downloadLauncherProvider.overrideWithShared(launcher),
            homeDownloadControllerProvider.overrideWith([this](ProviderRef&) { return offlineHomeFlow(); }),
        });
    }
    ~ShellContainer() { container->dispose(); }

    // Nothing here reaches beyond the machine: every address extracts to media
    // with no format to take, so a popup's direct request goes to the home screen.
    std::shared_ptr<HomeDownloadController> offlineHomeFlow() const
    {
        HomeDownloadServices services;
        services.extractVideoInfo = [](ExtractionRequest request) -> QCoro::Task<Result<VideoInfo>> {
            VideoInfo media;
            media.url = request.url;
            co_return Result<VideoInfo>::success(media);
        };
        services.extraction = std::make_shared<ExtractionNotifier>(services.extractVideoInfo, nullptr, timers, clock);
        return std::make_shared<HomeDownloadController>(std::move(services), std::make_shared<HomeDownloadPrompter>());
    }
};

} // namespace korvel::test
