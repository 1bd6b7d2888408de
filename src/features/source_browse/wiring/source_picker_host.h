#pragma once

#include "core/providers/current_value.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/source_browse/presentation/picker/source_picker_model.h"
#include "features/source_browse/wiring/tiktok_profile_dialogs.h"

#include <QPointer>

namespace korvel {

class ActivePresetController;
class BrowserCookieSource;
class SiteLogin;

// What the window gives a picker it opens: the browse adapters (with their
// rebuild once the cookies changed) and the site sign-in. Opening a picker
// without either fails there, naming it.
struct SourcePickerHost {
    std::shared_ptr<SourcePickerProbes> probes;
    // The site sign-in the picker offers at a sign-in wall.
    std::shared_ptr<SiteLogin> signIn;
};

// What a picker reads, each when it opens or asks: the presets, the
// settings, the cookie sources, the folder picker, the TikTok dialogs and the
// cookie leases. A caller that opens pickers later than it is made keeps
// these, not the container.
struct SourcePickerSources {
    explicit SourcePickerSources(ProviderContainer& container);

    CurrentValue<ActivePresetController> presets;
    CurrentValue<QList<FormatPresetExtended>> availablePresets;
    CurrentValue<SettingsNotifier> settings;
    CurrentValue<BrowserCookieSource> browsers;
    CurrentValue<AppFilePicker> files;
    TikTokDialogSources tiktokDialogs;
    CookieLeaseEntries cookieLeases;
};

// Opens the picker over the window of `view` with the application's presets,
// cookie sources and texts, and waits until it closes.
QCoro::Task<> runSourcePicker(SourcePickerSources sources, QPointer<QObject> view, SourcePickerModel::Opening opening,
                              SourcePickerModel::Submit accept, SourcePickerHost host);

} // namespace korvel
