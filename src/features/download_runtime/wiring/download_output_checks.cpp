#include "features/download_runtime/wiring/download_output_checks.h"

#include "core/providers/provider_container.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/wiring/stored_run_settings.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

namespace korvel {

std::function<std::optional<QString>()> engineFfmpegPath(std::weak_ptr<const YtDlpDataSource> source) {
    return [source]() -> std::optional<QString> {
        const auto engine = source.lock();
        return engine ? engine->ffmpegPath() : std::nullopt;
    };
}

std::shared_ptr<FileIntegrityService> downloadOutputChecksOver(ProviderRef& ref,
                                                               const std::shared_ptr<YtDlpDataSource>& source) {
    return std::make_shared<FileIntegrityService>(engineFfmpegPath(source),
                                                  storedProxyAddress(ref.readShared(settingsStoreProvider)));
}

} // namespace korvel
