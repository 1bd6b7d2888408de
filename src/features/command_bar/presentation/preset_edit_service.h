#pragma once

#include "core/providers/current_value.h"
#include "features/settings/domain/format_preset.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace korvel {

class ActivePresetController;
class AppFilePicker;
class SettingsNotifier;

// The edits of the active download configuration that the preset popover
// and the header's automation row offer: format, quality, media type, save
// location and the advanced dialog. Every change goes through the active
// preset controller in place when it runs: a settings import rebuilds the
// controller, and the header follows the new one. One instance per provider
// container: its gate lets one save-location edit run at a time.
class PresetEditService final : public QObject {
    Q_OBJECT
public:
    // Chooses a download folder starting from the wanted one; none when the
    // user cancelled or the owning view went away. May throw.
    using SaveFolderChooser =
        std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> wanted, QPointer<QObject> owner)>;
    using WritableCheck = std::function<QCoro::Task<bool>(QString folder)>;
    using ErrorToast = std::function<void(const QString& message)>;
    // Whether ffmpeg is known to be available, for the advanced dialog.
    using FfmpegAvailable = std::function<std::optional<bool>()>;

    struct Hooks {
        SaveFolderChooser chooseFolder;
        WritableCheck canWrite;
        ErrorToast showError;
        FfmpegAvailable ffmpegAvailable;
    };

    PresetEditService(CurrentValue<ActivePresetController> controller, std::shared_ptr<SettingsNotifier> settings,
                      Hooks hooks, QObject* parent = nullptr);
    ~PresetEditService() override;

    // The application's folder dialog, opened at the wanted folder when it exists.
    static SaveFolderChooser folderChooser(std::shared_ptr<AppFilePicker> files);

    // The controller in place now; a rebuilt one once it has been rebuilt.
    std::shared_ptr<ActivePresetController> controller() const { return m_controller(); }
    SettingsNotifier& settings() const { return *m_settings; }

    QCoro::Task<> setType(bool audioOnly);
    QCoro::Task<> editContainerFormat(QPointer<QObject> owner, FormatPresetExtended config);
    QCoro::Task<> editQuality(QPointer<QObject> owner, FormatPresetExtended config);
    QCoro::Task<> editSaveLocation(QPointer<QObject> owner, FormatPresetExtended config);
    // The save-location edit of the active configuration, without the popover.
    QCoro::Task<> editActiveDownloadLocation(QPointer<QObject> owner);
    QCoro::Task<> openAdvanced(QPointer<QObject> owner);
    bool saveLocationEditRunning() const { return m_saveLocationBusy; }

Q_SIGNALS:
    // The active configuration changed, or the controller was rebuilt.
    void presetChanged();

private:
    void follow();
    QCoro::Task<> runSaveLocationEdit(QPointer<QObject> owner, FormatPresetExtended config);

    CurrentValue<ActivePresetController> m_controller;
    std::shared_ptr<SettingsNotifier> m_settings;
    int m_rebuilds = -1;
    QMetaObject::Connection m_stateChanges;
    Hooks m_hooks;
    bool m_saveLocationBusy = false;
};

} // namespace korvel
