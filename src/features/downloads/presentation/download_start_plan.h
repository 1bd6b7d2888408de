#pragma once

#include "core/network/proxy_url.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/downloads/presentation/cookie_lease_providers.h"
#include "features/media_types/media_preferences.h"
#include "features/settings/domain/format_preset.h"
#include "features/settings/domain/settings_state.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace korvel {

// Builds the yt-dlp plan with which an existing row starts again (a queued
// row, a scheduled one, a retry): its saved plan with fresh authentication,
// or, for a row saved without one, a plan made from the current settings,
// the active preset and what the row itself tells.
class DownloadStartPlanBuilder final {
public:
    struct Sources {
        std::function<SettingsState()> settings;
        // The active preset as the user may have edited it; none (or a throw) counts as no preset.
        std::function<std::optional<FormatPresetExtended>()> activePreset;
        // A fresh cookie file for the URL, kept while the lease is held; may
        // throw CookieSnapshotTimedOut.
        std::function<QCoro::Task<CookieLease>(QString url)> cookiesFileForUrl;
        // The browser whose profile cookies are read, when one is chosen.
        std::function<std::optional<QString>()> cookiesFromBrowser;
        // The next proxy of the rotation, else the proxy of the settings.
        std::shared_ptr<ProxySource> nextProxy;
        // Whether the row's gallery plan can be read; without it every gallery plan counts as unreadable.
        std::function<bool(const DownloadEntity&)> galleryPlanReadable;
        std::function<void(const QString& line)> debugLog;
    };

    explicit DownloadStartPlanBuilder(Sources sources);

    // None for a method without a plan. Throws SavedPlanIncompatible for a
    // saved plan this version cannot read and passes CookieSnapshotTimedOut on.
    QCoro::Task<std::optional<RetryDownloadPlan>> buildRetryPlanFromSettings(DownloadEntity row) const;

    static bool isAudioOnlyDownload(const std::optional<QString>& qualityLabel);
    static std::optional<QString> audioFormatFromFilename(const QString& filename);
    static std::optional<QString> audioFormatFromQualityLabel(const std::optional<QString>& label);
    static QString resolveRetryAudioFormat(const QString& filename, const std::optional<QString>& label,
                                           AudioCodecPreference preference);
    static std::optional<qint64> audioBitrateFromText(const std::optional<QString>& text);
    static std::optional<qint64> resolveRetryAudioBitrateKbps(const QString& filename,
                                                              const std::optional<QString>& label);

private:
    // The leased cookie file, else the browser whose cookies are read.
    struct Authentication {
        CookieLease lease;
        std::optional<QString> cookiesFromBrowser;
        std::optional<QString> cookiesFile() const;
    };
    QCoro::Task<Authentication> cookiesFor(DownloadEntity row) const;
    void applyPresetOptions(RetryDownloadPlan& plan, const SettingsState& settings) const;
    void debug(const QString& line) const;

    Sources m_sources;
};

} // namespace korvel
