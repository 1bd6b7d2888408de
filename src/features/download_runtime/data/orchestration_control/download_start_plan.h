#pragma once

#include "core/network/proxy_url.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/download_runtime/domain/runtime/download_start_plan_ports.h"
#include "features/media_types/domain/media_preferences.h"
#include "features/settings/domain/settings_state.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

// Builds the yt-dlp plan with which an existing row starts again (a queued
// row, a scheduled one, a retry): its saved plan with fresh authentication,
// or, for a row saved without one, a plan made from the current settings,
// the active preset and what the row itself tells.
class DownloadStartPlanBuilder final {
public:
    // All required but the proxy.
    struct Sources {
        std::shared_ptr<const DownloadPlanChoices> choices;
        std::shared_ptr<const DownloadPlanCookies> cookies;
        // The next proxy of the rotation; none takes the proxy of the settings.
        std::shared_ptr<ProxySource> nextProxy;
        std::shared_ptr<const GalleryPlanCheck> galleryPlans;
        std::shared_ptr<const DownloadPlanLog> log;
    };

    // Throws std::invalid_argument naming a missing source.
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

    Sources m_sources;
};

} // namespace korvel
