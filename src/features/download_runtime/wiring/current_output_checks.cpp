/*
 * Builds the output checks over two thin adapters that look up the engine and the run settings at
 * each call. The service itself therefore holds neither object directly.
 */
#include "features/download_runtime/wiring/current_output_checks.h"

#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/domain/runtime/ffmpeg_location.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/domain/runtime/run_settings.h"
#include "features/download_runtime/wiring/run_settings_provider.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {
namespace {

// No path is stored here: each call fetches the engine and asks it again, so the answer is the one
// the engine gives at that moment.
class CurrentEngineFfmpeg final : public FfmpegLocation {
public:
    explicit CurrentEngineFfmpeg(CurrentValue<YtDlpDataSource> engine) : m_engine(std::move(engine)) {}
    std::optional<QString> ffmpegPath() const override { return m_engine()->ffmpegPath(); }

private:
    CurrentValue<YtDlpDataSource> m_engine;
};

// Each getter fetches the settings anew, so two calls in a row may see different values if the
// settings change in between. A caller that needs one consistent value should read it once and
// keep it.
class CurrentRunSettings final : public RunSettings {
public:
    explicit CurrentRunSettings(CurrentValue<RunSettings> settings) : m_settings(std::move(settings)) {}
    int slotLimit() const override { return m_settings()->slotLimit(); }
    QString postprocessorArguments() const override { return m_settings()->postprocessorArguments(); }
    std::optional<QString> proxyAddress() const override { return m_settings()->proxyAddress(); }
    bool qualityFallbackEnabled() const override { return m_settings()->qualityFallbackEnabled(); }

private:
    CurrentValue<RunSettings> m_settings;
};

} // namespace

std::shared_ptr<FileIntegrityService> currentOutputChecks(ProviderContainer& container) {
    return std::make_shared<FileIntegrityService>(
        std::make_shared<CurrentEngineFfmpeg>(CurrentValue(container, ytdlpDataSourceProvider)),
        std::make_shared<CurrentRunSettings>(CurrentValue(container, downloadRunSettingsProvider)));
}

} // namespace korvel
