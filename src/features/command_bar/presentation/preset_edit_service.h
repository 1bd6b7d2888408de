#pragma once

#include "core/providers/current_value.h"
#include "features/command_bar/presentation/preset_edit_ports.h"
#include "features/settings/domain/format_preset.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace korvel {

class ActivePresetController;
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
    // What the edits ask of the desktop; each is required.
    struct Ports {
        std::shared_ptr<PresetFolderChooser> folders;
        std::shared_ptr<FolderWritableCheck> writable;
        std::shared_ptr<ErrorToast> errors;
        std::shared_ptr<const FfmpegAvailability> ffmpeg;
    };

    // Throws std::invalid_argument naming a port left unset.
    PresetEditService(CurrentValue<ActivePresetController> controller, std::shared_ptr<SettingsNotifier> settings,
                      Ports ports, QObject* parent = nullptr);
    ~PresetEditService() override;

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
    Ports m_ports;
    bool m_saveLocationBusy = false;
};

} // namespace korvel
