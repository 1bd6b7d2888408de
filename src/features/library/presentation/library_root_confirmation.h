#pragma once

#include "core/errors/app_exception.h"
#include "core/utils/async/lifetime.h"
#include "features/media_types/download_targets.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

class LibraryRoots;

enum class LibraryRootAction { confirm, change };
enum class LibraryRootChangeMode { copy, useNewFolder };

// The dialogs of the Library Root confirmation; each answers none when
// dismissed.
class LibraryRootPrompter {
public:
    virtual ~LibraryRootPrompter() = default;
    // Whether downloads may stay in the library instead of being moved away after they finish.
    virtual QCoro::Task<bool> askUseLibraryAfterDownload() = 0;
    virtual QCoro::Task<std::optional<LibraryRootAction>> askConfirmRoot(QString candidate) = 0;
    virtual QCoro::Task<std::optional<QString>> pickRootFolder(QString startFolder) = 0;
    virtual QCoro::Task<std::optional<LibraryRootChangeMode>> askChangeMode() = 0;
    virtual void showMessage(QString text) = 0;
};

struct LibraryRootConfirmationDeps {
    // The asker: the questions end once it is gone.
    Lifetime asker;
    std::shared_ptr<LibraryRoots> rootService;
    std::shared_ptr<LibraryRootPrompter> prompter;
    std::function<QString()> downloadPath;
    std::function<PostDownloadAction()> postDownloadAction;
    std::function<QCoro::Task<bool>(QString)> updateDownloadPath;
    std::function<QCoro::Task<>(PostDownloadAction)> updatePostDownloadAction;
    TextLookup tr;
};

// Asks until the candidate (the current Library Root when none is given) is
// the confirmed root and saved as the download folder (true), or the user
// dismisses a dialog (false).
QCoro::Task<bool> ensureLibraryRootConfirmed(LibraryRootConfirmationDeps deps,
                                             std::optional<QString> candidateRoot = {});

} // namespace korvel
