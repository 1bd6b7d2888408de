#pragma once

#include <memory>

namespace korvel {

class FileIntegrityService;
class ProviderRef;
class YtDlpDataSource;

// Output checks with the engine's ffmpeg and the single proxy address the
// settings store holds at each check; none once either is gone.
std::shared_ptr<FileIntegrityService>
downloadOutputChecksOver(ProviderRef& ref, const std::shared_ptr<YtDlpDataSource>& source);

} // namespace korvel
