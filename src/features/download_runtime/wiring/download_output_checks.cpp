/*
 * Pairs the ffmpeg location of the given yt-dlp source with the run settings in a new
 * file-integrity service per call, so callers that want to share one keep the pointer and pass it
 * on.
 */
#include "features/download_runtime/wiring/download_output_checks.h"

#include "core/providers/provider_container.h"
#include "features/download_runtime/data/run_sources/engine_ffmpeg_location.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/wiring/run_settings_provider.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

namespace korvel {

std::shared_ptr<FileIntegrityService>
downloadOutputChecksOver(ProviderRef& ref, const std::shared_ptr<YtDlpDataSource>& source) {
    return std::make_shared<FileIntegrityService>(std::make_shared<EngineFfmpegLocation>(source),
                                                  ref.readShared(downloadRunSettingsProvider));
}

} // namespace korvel
