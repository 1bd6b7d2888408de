#pragma once

#include "features/library/presentation/library_root_confirmation.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class AppFilePicker;

// The Library Root questions as dialogs over the window of the view: the
// confirmation of a folder, the choice between moving the library and
// starting empty, the question about a post-download move, and the system
// folder picker that opens at the nearest folder that still exists.
class QmlLibraryRootPrompter final : public LibraryRootPrompter {
public:
    struct Deps {
        // The view the dialogs are shown over; none once it is gone.
        std::function<QPointer<QObject>()> view;
        std::shared_ptr<AppFilePicker> files;
        // The message bar of the window.
        std::function<void(const QString&)> showMessage;
    };

    explicit QmlLibraryRootPrompter(Deps deps);

    QCoro::Task<bool> askUseLibraryAfterDownload() override;
    QCoro::Task<std::optional<LibraryRootAction>> askConfirmRoot(QString candidate) override;
    QCoro::Task<std::optional<QString>> pickRootFolder(QString startFolder) override;
    QCoro::Task<std::optional<LibraryRootChangeMode>> askChangeMode() override;
    void showMessage(QString text) override;

private:
    Deps m_deps;
};

} // namespace korvel
