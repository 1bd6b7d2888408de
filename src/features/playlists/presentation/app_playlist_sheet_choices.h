#pragma once

#include "core/providers/current_value.h"
#include "features/playlists/presentation/playlist_sheet_choices.h"

#include <memory>

namespace korvel {

class ActivePresetController;
class AppFilePicker;
class SettingsNotifier;

// The sheet's choices over the active preset, the settings, the file picker
// over the sheet's window and the download folder as it is at each look.
class AppPlaylistSheetChoices final : public PlaylistSheetChoices {
public:
    AppPlaylistSheetChoices(std::shared_ptr<ActivePresetController> presets,
                            std::shared_ptr<SettingsNotifier> settings, std::shared_ptr<AppFilePicker> files,
                            CurrentValue<QString> downloadPath, View window);

    QString downloadPath() const override;
    QCoro::Task<std::optional<QString>> pickFolder(QString start) override;
    QCoro::Task<std::optional<FormatPresetExtended>> advancedDefaults(View view,
                                                                      FormatPresetExtended preset) override;

private:
    std::shared_ptr<ActivePresetController> m_presets;
    std::shared_ptr<SettingsNotifier> m_settings;
    std::shared_ptr<AppFilePicker> m_files;
    CurrentValue<QString> m_downloadPath;
    View m_window;
};

} // namespace korvel
