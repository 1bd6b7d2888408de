/*
 * Gathers what the advanced and About settings pages run on. `of` ties one handle to each provider
 * in the container, and `settingsAdvancedSources` turns those handles, values from `pages` and the
 * self-update into objects and callbacks. The cache, the picker, the preferences and the backup
 * file are resolved once, while the sources are built; the update dialog requests are resolved at
 * each call.
 */
#include "features/shell/presentation/settings_advanced_sources.h"

#include "core/navigation/update_dialog_requests.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_invalidator.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/ui/app_file_picker.h"
#include "core/ui/app_file_picker_provider.h"
#include "features/settings/domain/extraction_cache_port.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/shell/presentation/self_update_port.h"

#include <QDesktopServices>
#include <stdexcept>

namespace korvel {

namespace {
const QStringList backupExtensions{QStringLiteral("json")};

// Passes a missing answer on as nullopt, and otherwise insists on exactly one file: an empty list
// or two entries throw, one entry gives its path.
QCoro::Task<std::optional<QString>> pickOneBackup(std::shared_ptr<AppFilePicker> files, QString title)
{
    auto picking = files->pickFiles(std::move(title), FilePickType::custom, backupExtensions, false);
    const std::optional<std::vector<PickedFile>> picked = co_await std::move(picking);
    if (!picked)
        co_return std::nullopt;
    if (picked->size() != 1)
        throw std::runtime_error("The open dialog must answer one file");
    co_return picked->front().path;
}
} // namespace

SettingsAdvancedStores SettingsAdvancedStores::of(ProviderContainer& container)
{
    // The values fill the struct by position, so their order must follow the order of its fields.
    return {CurrentValue(container, browserCookieSourceProvider),
            CurrentValue(container, extractionCachePortProvider),
            CurrentValue(container, appFilePickerProvider),
            CurrentValue(container, sharedPreferencesProvider),
            CurrentValue(container, settingsBackupFileProvider),
            CurrentValue(container, updateDialogRequestsProvider),
            ProviderInvalidator(container)};
}

SettingsAdvancedSources settingsAdvancedSources(const SettingsAdvancedStores& stores, const SettingsPageSources& pages,
                                                std::shared_ptr<SelfUpdatePort> selfUpdate)
{
    // Tested before anything is built, because the update callback below dereferences the pointer
    // without a test of its own.
    if (!selfUpdate)
        throw std::invalid_argument("The About page needs the self-update");
    SettingsAdvancedSources sources;
    const CurrentValue<BrowserCookieSource> cookies = stores.cookies;
    sources.cookies = cookies();
    sources.cookieSourceChanged = [cookies] { cookies.invalidate(); };

    sources.cache = stores.cache();

    const std::shared_ptr<AppFilePicker> files = stores.files();
    sources.data.preferences = stores.preferences();
    sources.data.backup = stores.backup();
    sources.data.hardwareDecode = pages.hardwareDecode;
    sources.data.qualityFallback = pages.qualityFallback;
    sources.data.playlistSuggestions = pages.playlistSuggestions;
    // The callback shares ownership of the picker, so a dialog can still be opened after `stores`
    // is gone.
    sources.data.saveFile = [files](QString title, QString name) {
        return files->saveFile(std::move(title), std::move(name), FilePickType::custom, backupExtensions);
    };
    // The picker is handed to the coroutine by value, so its frame holds a reference of its own
    // while the dialog is open.
    sources.data.openFile = [files](QString title) { return pickOneBackup(files, std::move(title)); };
    sources.data.presetsChanged = [invalidate = stores.invalidate] { rereadImportedPresets(invalidate); };
    sources.data.clock = pages.clock;

    sources.about.checkForUpdates = [selfUpdate] { return selfUpdate->checkForUpdatesNow(); };
    sources.about.showUpdateDialog = [requests = stores.updateDialogs] { requests()->request(); };
    sources.about.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return sources;
}

} // namespace korvel
