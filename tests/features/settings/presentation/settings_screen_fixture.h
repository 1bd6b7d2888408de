#pragma once

#include "core/config/brand_config.h"
#include "features/settings/data/settings_fixture.h"
#include "features/settings/data/settings_repository_impl.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "features/settings/presentation/settings_section.h"
#include "support/manual_clock.h"

#include <QTemporaryDir>
#include <qcorofuture.h>

namespace korvel::test {

// A loaded settings notifier over a memory store, the section request and
// manual timers: what the settings screen takes from the container.
struct SettingsScreenFixture {
    QTemporaryDir downloads;
    DatasourceFixture data;
    KorvelBrand brand;
    std::shared_ptr<SettingsNotifier> notifier;
    std::shared_ptr<SettingsSectionRequest> request = std::make_shared<SettingsSectionRequest>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    std::unique_ptr<SettingsScreenServices> services;

    explicit SettingsScreenFixture(PreferenceEntries initial = {})
        : data(std::move(initial))
    {
        const QString folder = downloads.path();
        notifier = std::make_shared<SettingsNotifier>(
            std::make_shared<SettingsRepositoryImpl>(data.datasource, brand), [folder] { return folder; },
            [](const std::optional<QString>&) {});
        QFuture<void> loaded = notifier->initialized();
        QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(loaded));
        services = std::make_unique<SettingsScreenServices>(notifier, request, timers);
    }
    PreferenceStore& store() { return data.store(); }
    void refuseWrites(bool refuse) { data.memory.backend->setRefuseWrites(refuse); }
};

} // namespace korvel::test
