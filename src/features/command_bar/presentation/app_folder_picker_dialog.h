/*
 * Adapts AppFilePicker to the FolderPickerDialog interface, so a caller supplies just an optional
 * start folder.
 */
#pragma once

#include "features/download_submission/domain/save_folder_picker.h"

#include <memory>

namespace korvel {

class AppFilePicker;

// The application's folder dialog under one title.
class AppFolderPickerDialog final : public FolderPickerDialog {
public:
    AppFolderPickerDialog(std::shared_ptr<AppFilePicker> files, QString title);

    QCoro::Task<std::optional<QString>> openPicker(std::optional<QString> startFolder) override;

private:
    // Must not be null, since openPicker dereferences it without a test.
    std::shared_ptr<AppFilePicker> m_files;
    QString m_title;
};

} // namespace korvel
