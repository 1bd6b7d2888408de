#pragma once

#include "core/ui/app_file_picker.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcorotask.h>

namespace korvel {

// One dialog to show, as AppFilePicker prepared it.
struct FileDialogRequest {
    QString title;
    QList<FileFilter> filters;
    // Open dialogs: several files may be chosen.
    bool multiple = false;
    // Save dialogs: the name proposed.
    QString suggestedName;
    // Folder dialogs: where it opens; an existing folder.
    std::optional<QString> startFolder;
};

// What shows the dialogs on this desktop; tests put a fake in its place.
// Each answers the chosen paths, or none when the user cancelled.
class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    virtual QCoro::Task<std::optional<QStringList>> openFiles(FileDialogRequest request) = 0;
    virtual QCoro::Task<std::optional<QString>> saveFile(FileDialogRequest request) = 0;
    virtual QCoro::Task<std::optional<QString>> chooseFolder(FileDialogRequest request) = 0;
};

} // namespace korvel
