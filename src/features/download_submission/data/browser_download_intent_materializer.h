#pragma once

#include "core/errors/coded_error.h"
#include "features/browser/data/browser_envelope_downloads.h"
#include "features/download_submission/data/browser_handoff_services.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/download_runtime/domain/runtime/download_path_suggestion_service.h"
#include "features/settings/domain/format_preset.h"
#include "features/settings/domain/settings_state.h"

#include <QString>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace korvel {

// An envelope this build cannot carry out; the message is the plan's code.
class BrowserPlanUnsupported final : public CodedError<> {
public:
    explicit BrowserPlanUnsupported(QString code)
        : CodedError(std::move(code)) {}
};

// How an envelope becomes a yt-dlp download.
struct BrowserDownloadMaterializationPlan {
    QString title;
    MediaType mediaType = MediaType::video;
    QString qualityKey;
    QString qualityLabel;
    QString sourceUrl;
    std::optional<QString> resolvedInfoJson;
    std::optional<QString> retryFormatSelector;
    std::optional<std::chrono::milliseconds> sectionStart;
    std::optional<std::chrono::milliseconds> sectionEnd;
};

// Turns a validated browser envelope into one yt-dlp downloads row, under
// the active preset's defaults and the user's settings, started through
// the one start of new downloads. It keeps no state between calls.
class BrowserDownloadIntentMaterializer final : public browser::BrowserEnvelopeDownloads,
                                                public std::enable_shared_from_this<BrowserDownloadIntentMaterializer> {
public:
    static constexpr qsizetype kMaxCookieBytes = 131'072;

    using Deps = BrowserHandoffServices;

    BrowserDownloadIntentMaterializer(Deps deps, DownloadPathSuggestionService paths);

    // Throws BrowserPlanUnsupported before anything is stored.
    static BrowserDownloadMaterializationPlan planFor(const browser::BrowserDownloadEnvelope& envelope);

    QCoro::Task<Result<std::monostate>> materialize(browser::BrowserDownloadEnvelope envelope,
                                                    browser::BrowserSessionCredentials credentials) override;

private:
    // The page's media, for its subtitle inventory; none when it could not be read.
    QCoro::Task<std::optional<VideoInfo>> subtitleInventory(QString url, std::optional<QString> cookies,
                                                            SettingsState settings);

    Deps m_deps;
    DownloadPathSuggestionService m_paths;
};

} // namespace korvel
