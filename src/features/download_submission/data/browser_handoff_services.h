#pragma once

#include "features/settings/domain/format_preset.h"

#include <QString>
#include <functional>
#include <memory>

namespace korvel {

class DownloadRefererHolder;
class DownloadStarter;
class DownloadSubmitter;
class ExtractionService;

// What a download the companion browser hands over is made with: the
// user's settings and folders, the one start of new downloads, extraction,
// the page contexts the engines read, and the active preset.
struct BrowserHandoffServices {
    std::shared_ptr<DownloadSubmitter> submitter;
    std::shared_ptr<DownloadStarter> starter;
    std::shared_ptr<ExtractionService> extraction;
    std::shared_ptr<DownloadRefererHolder> referers;
    // The active preset as it stands.
    std::function<FormatPresetExtended()> activePreset;
    // Where a per-run cookie file for an extraction is leased.
    QString cookieFolder;

    // Throws std::invalid_argument naming `owner` when a part is missing.
    void require(const char* owner) const;
};

} // namespace korvel
