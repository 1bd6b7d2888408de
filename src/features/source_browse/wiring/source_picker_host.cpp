#include "features/source_browse/wiring/source_picker_host.h"

#include "core/l10n/app_localizations.h"
#include "features/source_browse/presentation/picker/source_picker_application_text.h"
#include "core/providers/current_value.h"
#include "core/ui/app_file_picker_provider.h"
#include "features/command_bar/presentation/advanced_defaults_model.h"
#include "features/command_bar/presentation/mixed_batch_questions.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/settings/domain/browser_cookie_source.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/command_bar/presentation/preset_edit_service.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_repository_providers.h"
#include "features/source_browse/wiring/tiktok_profile_dialogs.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

SourcePickerSources::SourcePickerSources(ProviderContainer& container)
    : presets(container, activePresetProvider)
    , availablePresets(container, availableExtendedPresetsProvider)
    , settings(container, settingsProvider)
    , browsers(container, browserCookieSourceProvider)
    , files(container, appFilePickerProvider)
    , tiktokDialogs(container)
    , cookieLeases(container, cookiesFileForUrlProvider)
{
}

QCoro::Task<> runSourcePicker(SourcePickerSources sources, QPointer<QObject> view, SourcePickerModel::Opening opening,
                              SourcePickerModel::Submit accept, SourcePickerHost host)
{
    const std::shared_ptr<ActivePresetController> presets = sources.presets();
    const std::shared_ptr<SettingsNotifier> settings = sources.settings();
    const std::shared_ptr<BrowserCookieSource> browsers = sources.browsers();
    const PresetEditService::SaveFolderChooser chooser = PresetEditService::folderChooser(sources.files());

    SourcePickerModel::Deps deps;
    deps.factory = std::move(host.factory);
    deps.invalidateFactory = std::move(host.invalidateFactory);
    deps.onSubmit = std::move(accept);
    deps.activePreset = presets->state().currentConfig;
    deps.presets = [available = sources.availablePresets] { return *available(); };
    deps.advancedDefaults = [presets, settings, chooser](SourcePickerModel::View dialogView, FormatPresetExtended preset) {
        auto pickFolder = [chooser, dialogView](std::optional<QString> start) {
            return chooser(std::move(start), dialogView);
        };
        return AdvancedDefaultsModel::show(std::move(dialogView), presets, settings, true, pickFolder,
                                           std::move(preset));
    };
    deps.tiktokProfile = [dialogs = sources.tiktokDialogs](SourcePickerModel::View dialogView, QString url,
                                                           TikTokDownloadOptions options) {
        return showTikTokDownloadProfileDialog(dialogs, std::move(dialogView), std::move(url), std::move(options), true);
    };
    deps.cookieBrowsers = [browsers] {
        QList<QPair<QString, QString>> found;
        for (const BrowserType browser : browsers->detectInstalled())
            found.append({ytdlpName(browser), label(browser)});
        return found;
    };
    deps.chooseCookieBrowser = [browsers](QString browser) {
        return browsers->setSelectedBrowser(browserTypeFromString(browser));
    };
    deps.signIn = std::move(host.signIn);
    deps.invalidateCookieLease = [leases = sources.cookieLeases](QString url) {
        leases(url).invalidate();
    };
    deps.confirmDiscard = [](SourcePickerModel::View dialogView) {
        return askMixedBatchQuestion(
            std::move(dialogView),
            {u"source-picker-discard-confirmation"_s, AppLocalizations::tr(u"sourcePicker.discardTitle"_s),
             AppLocalizations::tr(u"sourcePicker.discardBody"_s), {}, AppLocalizations::tr(u"mixedBatch.keepEditing"_s),
             u"source-picker-discard-cancel"_s, AppLocalizations::tr(u"mixedBatch.discard"_s),
             u"source-picker-discard-confirm"_s});
    };
    deps.text = sourcePickerApplicationText();
    DialogModelPtr<SourcePickerModel> model(new SourcePickerModel(std::move(opening), std::move(deps)));
    auto showing = showSourcePicker(std::move(view), std::move(model));
    co_await std::move(showing);
}

} // namespace korvel
