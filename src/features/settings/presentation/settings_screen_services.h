#pragma once

#include "features/settings/presentation/settings_about_page.h"
#include "features/settings/presentation/settings_data_flow.h"
#include "features/settings/presentation/settings_folder_ports.h"
#include "features/settings/presentation/settings_general_page.h"
#include "features/settings/presentation/settings_platforms_page.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class BrowserCookieSource;
class ClearableBrowserList;
class SettingsBrowserPage;
class BrowserSwitchNotifier;
class HardwareDecodeNotifier;
class SearchEngineNotifier;
class SettingsFilesFlow;
class SettingsNetworkPage;
class SettingsTaskQueue;
class SettingsNotifier;
class SettingsRevealWalk;
class Clock;
class TelemetrySwitchesNotifier;
class PlaylistOrganizationSuggestions;
class SettingsQualityFallback;
class SettingsSavedIndicator;
class SettingsScreenController;
class SettingsSectionRequest;
class TimerSource;

// What the advanced page and the About page work with.
struct SettingsAdvancedSources {
    std::shared_ptr<BrowserCookieSource> cookies;
    // Tells the consumers of the cookie source to read it again.
    std::function<void()> cookieSourceChanged;
    std::shared_ptr<ExtractionCachePort> cache;
    SettingsDataPorts data;
    SettingsAboutPorts about;
};

// The values the pages show that other features own, and the desktop the
// files page works with.
struct SettingsPageSources {
    std::shared_ptr<HardwareDecodeNotifier> hardwareDecode;
    StudioFolderPort studioFolder;
    std::shared_ptr<SearchEngineNotifier> searchEngine;
    std::shared_ptr<BrowserSwitchNotifier> adBlock;
    std::shared_ptr<BrowserSwitchNotifier> popupBlock;
    std::shared_ptr<BrowserSwitchNotifier> mediaSniffing;
    std::shared_ptr<BrowserSwitchNotifier> httpsEnforcement;
    // The in-app browser's history and bookmarks, which the browser page clears.
    std::shared_ptr<ClearableBrowserList> browserHistory;
    std::shared_ptr<ClearableBrowserList> browserBookmarks;
    std::shared_ptr<SettingsQualityFallback> qualityFallback;
    std::shared_ptr<PlaylistOrganizationSuggestions> playlistSuggestions;
    // Only a brand with library folders shows the suggestions switch; every
    // brand's reset still clears it.
    bool showsPlaylistSuggestions = false;
    std::shared_ptr<TelemetrySwitchesNotifier> sharing;
    SettingsGeneralSources general;
    // The model of floating capture's card on the general page, a feature
    // above the settings: its card comes by its own module.
    std::shared_ptr<QObject> floatingCapture;
    SettingsFolderPorts folders;
    SettingsAdvancedSources advanced;
    // How long a revealed setting is held in view is measured on this.
    std::shared_ptr<const Clock> clock;
};

// What the settings screen needs from the container, held for as long as
// the shell lives; each visit takes its own controller and saved indicator,
// which QML owns and drops with the screen.
class SettingsScreenServices final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell")
    Q_PROPERTY(korvel::SettingsNotifier* settings READ settings CONSTANT)
    Q_PROPERTY(korvel::HardwareDecodeNotifier* hardwareDecode READ hardwareDecode CONSTANT)
    Q_PROPERTY(korvel::SettingsQualityFallback* qualityFallback READ qualityFallback CONSTANT)
    Q_PROPERTY(korvel::PlaylistOrganizationSuggestions* playlistSuggestions READ playlistSuggestions CONSTANT)
    Q_PROPERTY(korvel::TelemetrySwitchesNotifier* sharing READ sharing CONSTANT)
    Q_PROPERTY(korvel::SearchEngineNotifier* searchEngine READ searchEngine CONSTANT)
    Q_PROPERTY(korvel::BrowserSwitchNotifier* adBlock READ adBlock CONSTANT)
    Q_PROPERTY(korvel::BrowserSwitchNotifier* popupBlock READ popupBlock CONSTANT)
    Q_PROPERTY(korvel::BrowserSwitchNotifier* mediaSniffing READ mediaSniffing CONSTANT)
    Q_PROPERTY(korvel::BrowserSwitchNotifier* httpsEnforcement READ httpsEnforcement CONSTANT)
    Q_PROPERTY(QObject* floatingCapture READ floatingCapture CONSTANT)
public:
    SettingsScreenServices(std::shared_ptr<SettingsNotifier> settings, std::shared_ptr<SettingsSectionRequest> request,
                           std::shared_ptr<TimerSource> timers, SettingsPageSources pages, QObject* parent = nullptr);
    ~SettingsScreenServices() override;

    SettingsNotifier* settings() const { return m_settings.get(); }
    HardwareDecodeNotifier* hardwareDecode() const { return m_pages.hardwareDecode.get(); }
    SearchEngineNotifier* searchEngine() const { return m_pages.searchEngine.get(); }
    SettingsQualityFallback* qualityFallback() const { return m_pages.qualityFallback.get(); }
    // Null where the brand shows no switch for it.
    PlaylistOrganizationSuggestions* playlistSuggestions() const
    {
        return m_pages.showsPlaylistSuggestions ? m_pages.playlistSuggestions.get() : nullptr;
    }
    TelemetrySwitchesNotifier* sharing() const { return m_pages.sharing.get(); }
    BrowserSwitchNotifier* adBlock() const { return m_pages.adBlock.get(); }
    BrowserSwitchNotifier* popupBlock() const { return m_pages.popupBlock.get(); }
    BrowserSwitchNotifier* mediaSniffing() const { return m_pages.mediaSniffing.get(); }
    BrowserSwitchNotifier* httpsEnforcement() const { return m_pages.httpsEnforcement.get(); }
    QObject* floatingCapture() const { return m_pages.floatingCapture.get(); }
    Q_INVOKABLE korvel::SettingsScreenController* openScreen() const;
    Q_INVOKABLE korvel::SettingsSavedIndicator* savedIndicator() const;
    // Each lives as long as `owner`, the view it serves.
    Q_INVOKABLE korvel::SettingsFilesFlow* openFilesPage(QObject* owner) const;
    Q_INVOKABLE korvel::SettingsGeneralPage* openGeneralPage(QObject* owner) const;
    Q_INVOKABLE korvel::SettingsRevealWalk* revealWalk(QObject* owner) const;
    Q_INVOKABLE korvel::SettingsNetworkPage* openNetworkPage(QObject* owner) const;
    Q_INVOKABLE korvel::SettingsPlatformsPage* openPlatformsPage(QObject* owner) const;
    Q_INVOKABLE korvel::SettingsDataFlow* openDataFlow(QObject* owner) const;
    Q_INVOKABLE korvel::SettingsAboutPage* openAboutPage(QObject* owner) const;
    Q_INVOKABLE korvel::SettingsBrowserPage* openBrowserPage(QObject* owner) const;
    // Whether the queued export, import and reset have all finished.
    bool dataIdle() const;

private:
    std::shared_ptr<SettingsNotifier> m_settings;
    std::shared_ptr<SettingsSectionRequest> m_request;
    std::shared_ptr<TimerSource> m_timers;
    SettingsPageSources m_pages;
    std::shared_ptr<SettingsTaskQueue> m_dataQueue;
};

} // namespace korvel
