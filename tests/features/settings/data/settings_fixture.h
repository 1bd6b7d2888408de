/*
 * Gives settings tests a datasource that works wholly in memory and has already loaded its values
 * when the constructor returns.
 */
#pragma once

#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/refusal_safe_preferences.h"
#include "features/settings/data/secret_store.h"
#include "features/settings/data/settings_local_datasource.h"

namespace korvel::test {

// A datasource over a memory store and an in-memory secret store.
struct DatasourceFixture {
    // Must stay above the datasource: members are initialised in the order of declaration, and the
    // datasource is built from this store and the secrets.
    MemoryStore memory;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<SettingsLocalDatasource> datasource;

    explicit DatasourceFixture(PreferenceEntries initial = {})
        : memory(makeMemoryStore(std::move(initial)))
        , datasource(std::make_shared<SettingsLocalDatasource>(
              std::make_shared<RefusalSafePreferences>(memory.store), secrets)) {
        QCoro::waitFor(datasource->reload());
    }
    PreferenceStore& store() const { return *memory.store; }
};

} // namespace korvel::test
