#pragma once

#include "core/ui/file_dialog_backend.h"

class QQuickWindow;

namespace korvel {

// The dialogs of Qt Quick Dialogs (the desktop's own where the platform
// offers them, Qt's otherwise), shown over the application's window: the
// focused one of this process, else its first visible window, else a hidden
// window kept for dialogs that have no owner.
class QuickFileDialogBackend final : public FileDialogBackend {
public:
    QCoro::Task<std::optional<QStringList>> openFiles(FileDialogRequest request) override;
    QCoro::Task<std::optional<QString>> saveFile(FileDialogRequest request) override;
    QCoro::Task<std::optional<QString>> chooseFolder(FileDialogRequest request) override;

    // The window a dialog belongs to; none when the application shows none.
    static QQuickWindow* ownerWindow();
    // "Videos (*.avi *.flv)": the form Qt's dialogs read a file type in.
    static QString nameFilter(const FileFilter& filter);
};

} // namespace korvel
