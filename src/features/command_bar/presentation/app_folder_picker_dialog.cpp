/*
 * Forwards a folder request to the shared file picker, adding the title fixed at construction; an
 * absent start folder is passed on as absent.
 */
#include "features/command_bar/presentation/app_folder_picker_dialog.h"

#include "core/ui/app_file_picker.h"

namespace korvel {

AppFolderPickerDialog::AppFolderPickerDialog(std::shared_ptr<AppFilePicker> files, QString title)
    : m_files(std::move(files))
    , m_title(std::move(title)) {}

QCoro::Task<std::optional<QString>> AppFolderPickerDialog::openPicker(std::optional<QString> startFolder) {
    return m_files->getDirectoryPath(m_title, std::move(startFolder));
}

} // namespace korvel
