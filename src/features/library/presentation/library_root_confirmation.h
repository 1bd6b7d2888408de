#pragma once

#include "core/errors/app_exception.h"
#include "core/utils/async/lifetime.h"
#include "features/media_types/domain/download_targets.h"

#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel {

class LibraryRootSettings;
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

// Asks until a candidate folder is the confirmed Library Root and saved as
// the download folder, or the user dismisses a dialog.
class LibraryRootConfirmation final {
public:
    struct Ports {
        // The asker: the questions end once it is gone.
        Lifetime asker;
        std::shared_ptr<LibraryRoots> roots;
        std::shared_ptr<LibraryRootPrompter> prompter;
        std::shared_ptr<LibraryRootSettings> settings;
        // The current Library Root: the folder asked about when no candidate is given.
        QString root;
        TextLookup tr;
    };

    // Throws std::invalid_argument naming a port `ports` leaves unset.
    explicit LibraryRootConfirmation(Ports ports);

    // True once the candidate (the current Library Root when none is given)
    // is the confirmed root and the download folder; false when a dialog is
    // dismissed or the asker is gone.
    QCoro::Task<bool> ensureConfirmed(std::optional<QString> candidateRoot = {}) const;

private:
    Ports m_ports;
};

} // namespace korvel
