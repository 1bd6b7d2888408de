#pragma once

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/settings/presentation/settings_providers.h"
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
        });
    }
    ~ShellContainer() { container->dispose(); }
};

} // namespace korvel::test
