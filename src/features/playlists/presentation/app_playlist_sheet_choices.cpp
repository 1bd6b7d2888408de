/*
 * Answers the playlist sheet's questions by handing them on. Folder picks, both the sheet's own
 * and those made inside the advanced defaults dialog, run through pickFolderOver() with the same
 * file picker and window. The download folder is read through a callable at each request, so no
 * copy of it is kept here.
 */
#include "features/playlists/presentation/app_playlist_sheet_choices.h"

#include "core/utils/required_port.h"
#include "features/command_bar/presentation/advanced_defaults_model.h"
#include "features/command_bar/presentation/preset_edit_desktop_ports.h"

namespace korvel {

namespace {

QCoro::Task<std::optional<QString>> pickFolderOver(const std::shared_ptr<AppFilePicker>& files,
                                                   QPointer<QObject> window, std::optional<QString> start) {
    return DialogPresetFolderChooser(files).chooseFolder(std::move(start), std::move(window));
}

} // namespace

AppPlaylistSheetChoices::AppPlaylistSheetChoices(std::shared_ptr<ActivePresetController> presets,
                                                 std::shared_ptr<SettingsNotifier> settings,
                                                 std::shared_ptr<AppFilePicker> files,
                                                 CurrentValue<QString> downloadPath, View window)
    : m_presets(requiredPort(std::move(presets), "AppPlaylistSheetChoices", "active preset"))
    , m_settings(requiredPort(std::move(settings), "AppPlaylistSheetChoices", "settings"))
    , m_files(std::move(files))
    , m_downloadPath(std::move(downloadPath))
    , m_window(std::move(window)) {}

QString AppPlaylistSheetChoices::downloadPath() const {
    return *m_downloadPath();
}

// The helper takes an optional start because the advanced defaults dialog may have none to give;
// here one is passed each time.
QCoro::Task<std::optional<QString>> AppPlaylistSheetChoices::pickFolder(QString start) {
    return pickFolderOver(m_files, m_window, std::optional<QString>(std::move(start)));
}

QCoro::Task<std::optional<FormatPresetExtended>>
AppPlaylistSheetChoices::advancedDefaults(View view, FormatPresetExtended preset) {
    // The dialog may outlast this object: its picker holds what it needs.
    auto pick = [files = m_files, window = m_window](std::optional<QString> start) {
        return pickFolderOver(files, window, std::move(start));
    };
    // The dialog opens from the view given with the call, while its folder picker opens over
    // m_window, the window given at construction.
    return AdvancedDefaultsModel::show(std::move(view), m_presets, m_settings, true, std::move(pick),
                                       std::move(preset));
}

} // namespace korvel
