#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class FileIntegrityService;
class ProviderRef;
class YtDlpDataSource;

// The ffmpeg the engine has installed, asked at each call; none once the
// engine is gone.
std::function<std::optional<QString>()> engineFfmpegPath(std::weak_ptr<const YtDlpDataSource> source);

// Output checks with the engine's ffmpeg and the single proxy address the
// settings store holds at each check; none once either is gone.
std::shared_ptr<FileIntegrityService> downloadOutputChecksOver(ProviderRef& ref,
                                                               const std::shared_ptr<YtDlpDataSource>& source);

} // namespace korvel
