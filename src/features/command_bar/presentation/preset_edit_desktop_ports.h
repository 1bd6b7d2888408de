#pragma once

#include "core/providers/async_value.h"
#include "core/providers/current_value.h"
#include "features/command_bar/presentation/preset_edit_ports.h"

#include <memory>

namespace korvel {

class AppFilePicker;
class SnackBarHost;

// The application's folder dialog, opened at the wanted folder, or at the
// nearest folder above it that still exists when it is gone.
class DialogPresetFolderChooser final : public PresetFolderChooser {
public:
    // Throws std::invalid_argument without a file picker.
    explicit DialogPresetFolderChooser(std::shared_ptr<AppFilePicker> files);
    QCoro::Task<std::optional<QString>> chooseFolder(std::optional<QString> wanted, QPointer<QObject> owner) override;

private:
    std::shared_ptr<AppFilePicker> m_files;
};

// Makes and removes a file in the folder on a pool thread.
class WorkerFolderWritableCheck final : public FolderWritableCheck {
public:
    QCoro::Task<bool> canWrite(QString folder) override;
};

// An error toast in the window's snack bar; none while there is no window.
class SnackBarErrorToast final : public ErrorToast {
public:
    // Throws std::invalid_argument without a snack bar host.
    explicit SnackBarErrorToast(std::shared_ptr<const SnackBarHost> snackBars);
    void showError(const QString& message) override;

private:
    std::shared_ptr<const SnackBarHost> m_snackBars;
};

// The managed ffmpeg as the tool manager last found it; a failed look counts
// as no ffmpeg.
class ManagedFfmpegAvailability final : public FfmpegAvailability {
public:
    explicit ManagedFfmpegAvailability(CurrentValue<AsyncValue<bool>> ffmpeg);
    std::optional<bool> ffmpegAvailable() const override;

private:
    CurrentValue<AsyncValue<bool>> m_ffmpeg;
};

} // namespace korvel
