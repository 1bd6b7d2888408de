#pragma once

#include "features/settings/domain/format_preset.h"

#include <QString>
#include <memory>

namespace korvel {

class DownloadRefererHolder;
class DownloadStarter;
class DownloadSubmitter;
class ExtractionService;
class SettingsStore;

// What a download the companion browser hands over is made with: the
// user's settings and folders, the one start of new downloads, extraction,
// the page contexts the engines read, and the active preset.
struct BrowserHandoffServices {
    std::shared_ptr<DownloadSubmitter> submitter;
    std::shared_ptr<DownloadStarter> starter;
    std::shared_ptr<ExtractionService> extraction;
    std::shared_ptr<DownloadRefererHolder> referers;
    // The settings held for the process, whose active preset a handed-over
    // download is made with as it stands.
    std::shared_ptr<const SettingsStore> settings;
    // Where a per-run cookie file for an extraction is leased.
    QString cookieFolder;

    // Throws std::invalid_argument naming `owner` when a part is missing.
    void require(const char* owner) const;
    FormatPresetExtended activePreset() const;
};

} // namespace korvel
