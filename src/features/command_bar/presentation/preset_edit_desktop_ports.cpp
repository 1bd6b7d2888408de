/*
 * Desktop versions of what preset editing needs from its surroundings: a folder dialog, a write
 * test, an error toast and the ffmpeg state. Each is a thin adapter that hands its call to a
 * shared service or helper. The chooser and the toast refuse to be built without their service, so
 * their methods use it unchecked.
 */
#include "features/command_bar/presentation/preset_edit_desktop_ports.h"

#include "core/ui/app_file_picker.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "core/utils/required_port.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/folder_probe.h"
#include "features/download_submission/domain/start_input_check.h"

namespace korvel {
namespace {

// Takes the picker by value: the coroutine's own reference keeps it alive while the dialog is
// open, even if the chooser is destroyed.
QCoro::Task<std::optional<QString>> chooseSaveFolder(std::shared_ptr<AppFilePicker> files,
                                                     std::optional<QString> wanted)
{
    // A folder that is gone opens the picker at the nearest folder above it
    // that is still there.
    const std::optional<QString> start = wanted ? nearestExistingFolder(*wanted) : std::nullopt;
    auto task = files->getDirectoryPath(appText(QStringLiteral("home.preset.saveLocationPickerTitle")), start);
    co_return co_await std::move(task);
}

} // namespace

DialogPresetFolderChooser::DialogPresetFolderChooser(std::shared_ptr<AppFilePicker> files)
    : m_files(requiredPort(std::move(files), "DialogPresetFolderChooser", "AppFilePicker"))
{
}

QCoro::Task<std::optional<QString>> DialogPresetFolderChooser::chooseFolder(std::optional<QString> wanted,
                                                                            QPointer<QObject>)
{
    // The owner is ignored here, so callers check for themselves whether it is still there when
    // the answer arrives.
    return chooseSaveFolder(m_files, std::move(wanted));
}

QCoro::Task<bool> WorkerFolderWritableCheck::canWrite(QString folder)
{
    return folderWritableOnWorker(std::move(folder));
}

SnackBarErrorToast::SnackBarErrorToast(std::shared_ptr<const SnackBarHost> snackBars)
    : m_snackBars(requiredPort(std::move(snackBars), "SnackBarErrorToast", "SnackBarHost"))
{
}

void SnackBarErrorToast::showError(const QString& message)
{
    // Looked up at each call because the window may come and go; with no snack bar the message is
    // dropped.
    if (AppSnackBar* bar = m_snackBars->snackBar())
        bar->show(AppSnackBar::Error, message);
}

ManagedFfmpegAvailability::ManagedFfmpegAvailability(CurrentValue<AsyncValue<bool>> ffmpeg)
    : m_ffmpeg(std::move(ffmpeg))
{
}

std::optional<bool> ManagedFfmpegAvailability::ffmpegAvailable() const
{
    const std::shared_ptr<AsyncValue<bool>> ffmpeg = m_ffmpeg();
    // Tested before the value, so an error gives false even if a value is also held. Without an
    // error, an empty value passes through as not known yet.
    if (ffmpeg->error())
        return false;
    return ffmpeg->value();
}

} // namespace korvel
