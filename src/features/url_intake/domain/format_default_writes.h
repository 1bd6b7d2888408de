#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/settings/domain/setting.h"
#include "features/settings/domain/settings_state.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace korvel {

// The default download selection, whose three keys the settings write as one.
struct DefaultSelectionWrite {
    DownloadFileType fileType{};
    DownloadQualityIntent intent{};
    std::optional<PortableQualityTarget> target;
};

// One setting given a new value through the settings' one write path.
template <class T> struct SettingWrite {
    const Setting<T>* setting = nullptr;
    T value{};
};

using FormatDefaultWrite =
    std::variant<DefaultSelectionWrite, SettingWrite<VideoCodecPreference>,
                 SettingWrite<AudioCodecPreference>, SettingWrite<ContainerFormatPreference>,
                 SettingWrite<FpsPreference>, SettingWrite<int>, SettingWrite<bool>, SettingWrite<QString>,
                 SettingWrite<QStringList>>;

// The writes that make a download's per-request format overrides the new
// defaults, in the order the settings take them: the download selection
// unless the intent is a technical stream, every value the overrides name,
// and each switch only where it differs from `current`.
std::vector<FormatDefaultWrite> formatDefaultWrites(const DownloadConfig& config,
                                                    const SettingsState& current);

} // namespace korvel
