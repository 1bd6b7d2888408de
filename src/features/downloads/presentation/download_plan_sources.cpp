/*
 * Adapts live application state to the small interfaces a download start plan is built from.
 * downloadPlanSources creates the adapters and hands them over together with the proxy source;
 * settings and preset are looked up when the plan asks for them, not when the sources are built,
 * so a change reaches the next plan. The settings notifier is held weakly, so the choices never
 * extend its life. The gallery check has its own function because it wraps a gallery control that
 * the caller passes in.
 */
#include "features/downloads/presentation/download_plan_sources.h"

#include "core/logging/app_logger.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "features/downloads/presentation/cookie_lease_providers.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/presentation/settings_proxy_snapshot.h"

namespace korvel {

namespace {

// The settings while their notifier lives, and the preset in place now.
class SettingsPlanChoices final : public DownloadPlanChoices {
public:
    SettingsPlanChoices(std::weak_ptr<SettingsNotifier> settings, CurrentValue<ActivePresetController> preset)
        : m_settings(std::move(settings))
        , m_preset(std::move(preset)) {}
    SettingsState settings() const override {
        // The lock keeps the notifier alive while its state is copied out. Once the notifier is
        // gone the plan gets default-constructed settings instead of an error.
        const auto notifier = m_settings.lock();
        return notifier ? notifier->state() : SettingsState{};
    }
    std::optional<FormatPresetExtended> activePreset() const override {
        return m_preset()->state().currentConfig;
    }

private:
    std::weak_ptr<SettingsNotifier> m_settings;
    CurrentValue<ActivePresetController> m_preset;
};

// A fresh lease of the web view's cookies; this build reads no browser profile.
class LeasedPlanCookies final : public DownloadPlanCookies {
public:
    explicit LeasedPlanCookies(CookieLeaseEntries leases)
        : m_leases(std::move(leases)) {}
    QCoro::Task<CookieLease> cookiesFileForUrl(QString url) const override {
        return takeCookieLease(m_leases, std::move(url));
    }
    std::optional<QString> cookiesFromBrowser() const override { return std::nullopt; }

private:
    CookieLeaseEntries m_leases;
};

class AppPlanLog final : public DownloadPlanLog {
public:
    void debug(const QString& line) const override { appLogger().debug(line); }
};

class GalleryRoutePlanCheck final : public GalleryPlanCheck {
public:
    // The control must not be null: isReadable uses the pointer without a test.
    explicit GalleryRoutePlanCheck(std::shared_ptr<const GalleryDownloadControl> gallery)
        : m_gallery(std::move(gallery)) {}
    bool isReadable(const DownloadEntity& row) const override { return m_gallery->hasReadablePlan(row); }

private:
    std::shared_ptr<const GalleryDownloadControl> m_gallery;
};

} // namespace

DownloadStartPlanBuilder::Sources downloadPlanSources(ProviderContainer& container) {
    // Weak from the start: the shared pointer that readShared returns is dropped at the end of
    // this statement, and both users below get only the weak one.
    const std::weak_ptr<SettingsNotifier> settings = container.readShared(settingsProvider);
    DownloadStartPlanBuilder::Sources sources;
    sources.choices =
        std::make_shared<SettingsPlanChoices>(settings, CurrentValue(container, activePresetProvider));
    sources.cookies =
        std::make_shared<LeasedPlanCookies>(CookieLeaseEntries(container, cookiesFileForUrlProvider));
    sources.nextProxy = settingsProxySnapshot(settings);
    sources.log = std::make_shared<AppPlanLog>();
    return sources;
}

std::shared_ptr<const GalleryPlanCheck>
galleryRoutePlanCheck(std::shared_ptr<const GalleryDownloadControl> gallery) {
    return std::make_shared<GalleryRoutePlanCheck>(std::move(gallery));
}

} // namespace korvel
