/*
 * Connects the source picker to the application's services and runs one picker from opening to
 * closing. runSourcePicker resolves the services it needs from SourcePickerSources, wraps them in
 * the adapters below, adds the probes and sign-in of the host, and gives the whole set to a new
 * SourcePickerModel. The preset and dialog adapters share one ActivePresetController, so the
 * picker and its advanced defaults work over the same state. The preset list and the cookie leases
 * go in unresolved and are looked up when the model asks.
 */
#include "features/source_browse/wiring/source_picker_host.h"

#include "core/l10n/app_localizations.h"
#include "core/providers/current_value.h"
#include "core/ui/app_file_picker_provider.h"
#include "features/command_bar/presentation/advanced_defaults_model.h"
#include "features/command_bar/presentation/mixed_batch_questions.h"
#include "features/command_bar/presentation/preset_edit_desktop_ports.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/settings/domain/browser_cookie_source.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_repository_providers.h"
#include "features/source_browse/presentation/picker/source_picker_application_text.h"
#include "features/source_browse/wiring/tiktok_profile_dialogs.h"


namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The active preset as the picker opens, and the presets of the moment.
class ApplicationPickerPresets final : public SourcePickerPresets {
public:
    // The controller is fixed for the life of the picker, while the list arrives as a lookup that
    // is resolved later.
    ApplicationPickerPresets(std::shared_ptr<ActivePresetController> active,
                             CurrentValue<QList<FormatPresetExtended>> available)
        : m_active(std::move(active))
        , m_available(std::move(available)) {}

    // Reads the controller's state on every call, so a preset change made while the picker is open
    // shows in the next answer.
    FormatPresetExtended active() const override { return m_active->state().currentConfig; }
    // Returns a copy of the list as it stands at the call; a caller that needs later changes has
    // to ask again.
    QList<FormatPresetExtended> available() const override { return *m_available(); }

private:
    std::shared_ptr<ActivePresetController> m_active;
    CurrentValue<QList<FormatPresetExtended>> m_available;
};

// The browsers installed here and the cookie files leased for the probes.
class ApplicationPickerCookies final : public SourcePickerCookies {
public:
    ApplicationPickerCookies(std::shared_ptr<BrowserCookieSource> browsers, CookieLeaseEntries leases)
        : m_browsers(std::move(browsers))
        , m_leases(std::move(leases)) {}

    // Pairs hold the yt-dlp name first and the label second, in the order of detection. With no
    // browser detected the list is empty.
    QList<QPair<QString, QString>> browsers() const override {
        QList<QPair<QString, QString>> found;
        for (const BrowserType browser : m_browsers->detectInstalled())
            found.append({ytdlpName(browser), label(browser)});
        return found;
    }
    // Turns the text back into a browser type and hands on the setter's task without awaiting it
    // here, so its completion or failure reaches whoever awaits the result.
    QCoro::Task<> chooseBrowser(QString browser) override {
        return m_browsers->setSelectedBrowser(browserTypeFromString(browser));
    }
    // Works on the lease entry looked up for this url at the moment of the call.
    void invalidateLease(const QString& url) override { m_leases(url).invalidate(); }

private:
    std::shared_ptr<BrowserCookieSource> m_browsers;
    CookieLeaseEntries m_leases;
};

// The advanced defaults over the active preset and the settings, the TikTok
// profile dialog that puts a library folder into the collection destination,
// and the question before unsaved choices go.
class ApplicationPickerDialogs final : public SourcePickerDialogs {
public:
    ApplicationPickerDialogs(std::shared_ptr<ActivePresetController> presets,
                             std::shared_ptr<SettingsNotifier> settings,
                             std::shared_ptr<PresetFolderChooser> chooser, TikTokDialogSources tiktokDialogs)
        : m_presets(std::move(presets))
        , m_settings(std::move(settings))
        , m_chooser(std::move(chooser))
        , m_tiktokDialogs(std::move(tiktokDialogs)) {}

    QCoro::Task<std::optional<FormatPresetExtended>> advancedDefaults(View view,
                                                                      FormatPresetExtended preset) override {
        // The lambda can run after this function has returned, so it holds the chooser by shared
        // pointer and has its own copy of view. It must be built before view is moved into show
        // below, or it would copy an emptied pointer.
        auto pickFolder = [chooser = m_chooser, view](std::optional<QString> start) {
            return chooser->chooseFolder(std::move(start), view);
        };
        return AdvancedDefaultsModel::show(std::move(view), m_presets, m_settings, true, pickFolder,
                                           std::move(preset));
    }
    QCoro::Task<std::optional<TikTokDownloadOptions>> tiktokProfile(View view, QString url,
                                                                    TikTokDownloadOptions options) override {
        // The closing true sets libraryFolderIsDestination, which is false by default. This is the
        // profile form of the dialog, so applying it also stores the options as the remembered
        // profile, beyond this picker.
        return showTikTokDownloadProfileDialog(m_tiktokDialogs, std::move(view), std::move(url),
                                               std::move(options), true);
    }
    QCoro::Task<bool> confirmDiscard(View view) override {
        // The values are matched by position: the keep-editing label belongs to the cancel id and
        // the discard label to the confirm id. Reordering one without the other would put the
        // wrong words on a button.
        return askMixedBatchQuestion(std::move(view), {u"source-picker-discard-confirmation"_s,
                                                       AppLocalizations::tr(u"sourcePicker.discardTitle"_s),
                                                       AppLocalizations::tr(u"sourcePicker.discardBody"_s),
                                                       {},
                                                       AppLocalizations::tr(u"mixedBatch.keepEditing"_s),
                                                       u"source-picker-discard-cancel"_s,
                                                       AppLocalizations::tr(u"mixedBatch.discard"_s),
                                                       u"source-picker-discard-confirm"_s});
    }

private:
    std::shared_ptr<ActivePresetController> m_presets;
    std::shared_ptr<SettingsNotifier> m_settings;
    std::shared_ptr<PresetFolderChooser> m_chooser;
    TikTokDialogSources m_tiktokDialogs;
};

} // namespace

// Binds each member to its provider; tiktokDialogs makes its own set of bindings from the same
// container.
SourcePickerSources::SourcePickerSources(ProviderContainer& container)
    : presets(container, activePresetProvider)
    , availablePresets(container, availableExtendedPresetsProvider)
    , settings(container, settingsProvider)
    , browsers(container, browserCookieSourceProvider)
    , files(container, appFilePickerProvider)
    , tiktokDialogs(container)
    , cookieLeases(container, cookiesFileForUrlProvider) {}

// A coroutine keeps by-value parameters in its frame, so the caller may drop its own sources, view
// pointer and host while the picker is still open.
QCoro::Task<> runSourcePicker(SourcePickerSources sources, QPointer<QObject> view,
                              SourcePickerModel::Opening opening, SourcePickerModel::Submit accept,
                              SourcePickerHost host) {
    // Resolved once and handed to two adapters below; resolving it separately for each could give
    // them different controllers if the provider's value changed in between.
    const std::shared_ptr<ActivePresetController> presets = sources.presets();
    SourcePickerModel::Ports ports;
    ports.probes = std::move(host.probes);
    ports.presets = std::make_shared<ApplicationPickerPresets>(presets, sources.availablePresets);
    ports.cookies = std::make_shared<ApplicationPickerCookies>(sources.browsers(), sources.cookieLeases);
    ports.dialogs = std::make_shared<ApplicationPickerDialogs>(
        presets, sources.settings(), std::make_shared<DialogPresetFolderChooser>(sources.files()),
        sources.tiktokDialogs);
    ports.signIn = std::move(host.signIn);
    ports.text = std::make_shared<SourcePickerApplicationText>();
    // Opening, ports and accept are moved into the model here, so nothing below may read them.
    DialogModelPtr<SourcePickerModel> model(
        new SourcePickerModel(std::move(opening), std::move(ports), std::move(accept)));
    // Ownership of the model passes to showSourcePicker; what remains is to wait for its task,
    // whose failure also ends this one.
    auto showing = showSourcePicker(std::move(view), std::move(model));
    co_await std::move(showing);
}

} // namespace korvel
