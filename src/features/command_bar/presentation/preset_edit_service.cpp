/*
 * Runs each edit of the active preset as a coroutine: ask the user, check that the answer still
 * applies, then write through the controller. Because a dialog can stay open while the view closes
 * or an import replaces the controller, the picker edits take what they need into locals first and
 * test the owner and the controller afterwards. The service also listens for controller rebuilds
 * and moves its signal connection to the new one, so listeners of presetChanged need not
 * reconnect.
 */
#include "features/command_bar/presentation/preset_edit_service.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/required_port.h"
#include "features/command_bar/domain/preset_option_rules.h"
#include "features/command_bar/presentation/advanced_defaults_model.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/option_picker_model.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"


namespace korvel {
namespace {

QString permissionText(const QString& folder)
{
    return appText(QStringLiteral("errors.permission"), {{QStringLiteral("message"), folder}});
}

// An edit is chosen for the configuration the header showed when it began:
// once a settings import has rebuilt the controller, it applies to nothing.
bool stillInPlace(const CurrentValue<ActivePresetController>& current,
                  const std::shared_ptr<ActivePresetController>& controller)
{
    // Compares identity, not content: a rebuilt controller with equal state still counts as
    // another one.
    return current() == controller;
}

} // namespace

PresetEditService::PresetEditService(CurrentValue<ActivePresetController> controller,
                                     std::shared_ptr<SettingsNotifier> settings, Ports ports, QObject* parent)
    : QObject(parent), m_controller(controller), m_settings(std::move(settings)), m_ports(std::move(ports))
{
    // Checked before listen(): a throwing constructor runs no destructor, so a listener registered
    // earlier would keep pointing at a dead object.
    requiredPort(m_ports.folders, "PresetEditService", "PresetFolderChooser");
    requiredPort(m_ports.writable, "PresetEditService", "FolderWritableCheck");
    requiredPort(m_ports.errors, "PresetEditService", "ErrorToast");
    requiredPort(m_ports.ffmpeg, "PresetEditService", "FfmpegAvailability");
    m_rebuilds = m_controller.listen([this] {
        // The dropped controller tells nothing more; its successor is read
        // once the drop is over, never inside it.
        disconnect(m_stateChanges);
        // Queued on this object, so Qt drops the call if the service is destroyed before it runs.
        QMetaObject::invokeMethod(this, &PresetEditService::follow, Qt::QueuedConnection);
    });
    m_stateChanges = connect(m_controller().get(), &StateNotifierBase::stateChanged, this,
                             &PresetEditService::presetChanged);
}

PresetEditService::~PresetEditService()
{
    // The rebuild callback captures this and must not outlive the service.
    m_controller.unlisten(m_rebuilds);
}

void PresetEditService::follow()
{
    // Two rebuilds in a row can queue two calls. The second drops the connection made by the
    // first, so a state change isn't reported twice.
    disconnect(m_stateChanges);
    const std::shared_ptr<ActivePresetController> controller = m_controller();
    m_stateChanges =
        connect(controller.get(), &StateNotifierBase::stateChanged, this, &PresetEditService::presetChanged);
    appLogger().info(QStringLiteral("[Header] The preset controls follow the rebuilt active preset ") +
                     controller->state().activePresetId);
    // Emitted even though no state change was signalled: the new controller may hold a different
    // preset from the one on display.
    Q_EMIT presetChanged();
}

QCoro::Task<> PresetEditService::setType(bool audioOnly)
{
    auto controller = m_controller();
    co_await controller->setMediaType(audioOnly);
}

QCoro::Task<> PresetEditService::editContainerFormat(QPointer<QObject> owner, FormatPresetExtended config)
{
    // Local copies, because the service may be gone when the picker closes; no member is used
    // after the first wait.
    const CurrentValue<ActivePresetController> current = m_controller;
    auto controller = current();
    const QVariant selected = PresetOptionRules::formatPickerSelection(config);
    auto options = PresetOptionRules::formatPickerOptions(config, appTranslate());
    auto pick = OptionPickerModel::pick(owner, appText(QStringLiteral("home.preset.format")), std::move(options),
                                        selected, false);
    const std::optional<QVariant> result = co_await std::move(pick);
    // A cancelled dialog, the entry already selected, a closed view and a replaced controller all
    // end the edit without a write.
    if (!result || *result == selected || !owner || !stillInPlace(current, controller))
        co_return;
    const QString value = result->toString();
    // A choice that names a playback target is stored as a target; any other value is taken as a
    // container format. One choice never sets both.
    if (const auto target = playbackTargetFromFormatChoice(value)) {
        co_await controller->setPlaybackTarget(*target);
        co_return;
    }
    co_await controller->setContainerFormat(value);
}

QCoro::Task<> PresetEditService::editQuality(QPointer<QObject> owner, FormatPresetExtended config)
{
    const CurrentValue<ActivePresetController> current = m_controller;
    auto controller = current();
    const bool manual = controller->state().useManualMode;
    const QVariant selected = PresetOptionRules::qualityPickerSelection(config, manual);
    auto options = PresetOptionRules::qualityPickerOptions(config, appTranslate());
    auto pick = OptionPickerModel::pick(owner, appText(QStringLiteral("home.preset.quality")), std::move(options),
                                        selected, true);
    const std::optional<QVariant> result = co_await std::move(pick);
    // Unlike the format edit, picking the selected entry isn't filtered out here, so it is written
    // again.
    if (!result || !owner || !stillInPlace(current, controller))
        co_return;
    if (config.audioOnly) {
        // A key that names no audio choice ends the edit before manual mode is touched.
        const auto choice = PresetOptionRules::audioChoiceFromKey(result->toString());
        if (!choice)
            co_return;
        co_await controller->setManualMode(false);
        co_await controller->updateConfig(config.copyWithAudioQuality(*choice));
        co_return;
    }
    const int height = result->toInt();
    // The entry with value -1 stands for manual mode: it switches the mode on and leaves the
    // configuration alone. A pick of 1080 instead switches the mode off and stores 1080 as
    // maxResolution.
    if (height == -1) {
        co_await controller->setManualMode(true);
        co_return;
    }
    co_await controller->setManualMode(false);
    FormatPresetExtended next = config;
    next.maxResolution = height;
    co_await controller->updateConfig(next);
}

QCoro::Task<> PresetEditService::editSaveLocation(QPointer<QObject> owner, FormatPresetExtended config)
{
    // The gate is tested and set with no wait in between, so a second request during an open edit
    // returns at once without a dialog.
    if (m_saveLocationBusy)
        co_return;
    m_saveLocationBusy = true;
    const Lifetime life(this);
    // An exception comes back as a value, so the gate below is released after a failure too;
    // otherwise one throwing chooser would block later edits.
    const Caught<void> edited = co_await caught(runSaveLocationEdit(owner, std::move(config)));
    // The service may have been destroyed during the wait, so members are off limits until this
    // has passed.
    if (!life)
        co_return;
    m_saveLocationBusy = false;
    if (edited.isFailure() && owner)
        m_ports.errors->showError(failureText(edited.exceptionOrNull()));
}

QCoro::Task<> PresetEditService::runSaveLocationEdit(QPointer<QObject> owner, FormatPresetExtended config)
{
    const CurrentValue<ActivePresetController> current = m_controller;
    auto controller = current();
    auto settings = m_settings;
    // Copied into the coroutine so that the ports stay alive through both waits, whatever happens
    // to the service.
    const Ports ports = m_ports;
    const QString presetId = controller->state().activePresetId;
    std::optional<QString> wanted = config.saveLocation;
    // Starting folder: the preset's own, else the settings' download path, else none.
    if (!wanted) {
        const QString downloadPath = settings->state().downloadPath;
        if (!downloadPath.isEmpty())
            wanted = downloadPath;
    }
    auto choose = ports.folders->chooseFolder(wanted, owner);
    const std::optional<QString> chosen = co_await std::move(choose);
    if (!owner || !chosen)
        co_return;
    auto check = ports.writable->canWrite(*chosen);
    const bool writable = co_await std::move(check);
    if (!owner)
        co_return;
    if (!writable) {
        ports.errors->showError(permissionText(*chosen));
        co_return;
    }
    // The same folder needs no write, and a preset that relies on the default path keeps its
    // location unset. With saveToVault on, the same folder still goes on, because the write clears
    // that flag.
    if (chosen == wanted && !config.saveToVault)
        co_return;
    // The configuration may have changed while the picker was open: a folder
    // chosen for one configuration is never written into another.
    if (!stillInPlace(current, controller))
        co_return;
    const ActivePresetState& now = controller->state();
    // Just the preset and its two location fields must be unchanged; other edits made meanwhile
    // don't cancel this one.
    if (now.activePresetId != presetId || now.currentConfig.saveLocation != config.saveLocation ||
        now.currentConfig.saveToVault != config.saveToVault)
        co_return;
    // Built from the current configuration, not the one passed in, so a format changed while the
    // picker was open survives.
    FormatPresetExtended next = now.currentConfig;
    next.saveLocation = *chosen;
    next.saveToVault = false;
    co_await controller->updateConfig(next);
}

QCoro::Task<> PresetEditService::editActiveDownloadLocation(QPointer<QObject> owner)
{
    auto edit = editSaveLocation(owner, m_controller()->state().currentConfig);
    co_await std::move(edit);
}

QCoro::Task<> PresetEditService::openAdvanced(QPointer<QObject> owner)
{
    const std::optional<bool> ffmpeg = m_ports.ffmpeg->ffmpegAvailable();
    // Captures the chooser and the owner instead of this, so the dialog can still ask for a folder
    // after the service is gone.
    auto pickFolder = [folders = m_ports.folders, owner](std::optional<QString> start) {
        return folders->chooseFolder(std::move(start), owner);
    };
    // An ffmpeg state not known yet is passed as unavailable, and the dialog gets the value read
    // at opening.
    auto dialog =
        AdvancedDefaultsModel::show(owner, m_controller(), m_settings, ffmpeg.value_or(false), pickFolder, std::nullopt);
    co_await std::move(dialog);
}

} // namespace korvel
