#pragma once

#include <memory>

namespace korvel {

class FileIntegrityService;
class ProviderContainer;

// Output checks that read the yt-dlp engine's ffmpeg and the settings' proxy
// from their providers at each check: the download store holds them without
// building either until a file is checked.
std::shared_ptr<FileIntegrityService> currentOutputChecks(ProviderContainer& container);

} // namespace korvel
