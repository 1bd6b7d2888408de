#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_submission/domain/missing_save_folder_choice.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

namespace korvel {

enum class FileEntityType { notFound, directory, file, other };

// The folder dialog a choice opens at a start folder; none when it was
// dismissed. May throw, as when its start folder vanished.
class FolderPickerDialog {
public:
    virtual ~FolderPickerDialog() = default;
    virtual QCoro::Task<std::optional<QString>> openPicker(std::optional<QString> startFolder) = 0;
};

// What the owner of a choice answers: its default folder, the question about
// a missing folder, whether it is still there, and what becomes of a
// file-system error met while preparing the wanted folder.
class SaveFolderOwner {
public:
    virtual ~SaveFolderOwner() = default;
    virtual QCoro::Task<QString> defaultFolder() = 0;
    virtual QCoro::Task<std::optional<MissingSaveFolderChoice>> askMissingFolder(QString path) = 0;
    // True while the caller's view still exists.
    virtual bool isActive() const = 0;
    virtual void prepareFailed(const std::exception_ptr& error) = 0;
};

// The folders on disk as a choice inspects and creates them.
class SaveFolderFiles {
public:
    virtual ~SaveFolderFiles() = default;
    // The type of the path on disk, following links.
    virtual QCoro::Task<FileEntityType> entityType(QString path) = 0;
    // Creates the folder with its missing parents; throws FileSystemException.
    virtual QCoro::Task<void> createDirectory(QString path) = 0;
};

// The disk, looked up and changed on a worker.
class WorkerSaveFolderFiles final : public SaveFolderFiles {
public:
    QCoro::Task<FileEntityType> entityType(QString path) override;
    QCoro::Task<void> createDirectory(QString path) override;
};

// Opens the folder picker for a download folder so that it never starts in
// a folder that does not exist: a missing folder is recreated after asking
// once, or replaced by the default folder, which is created when missing.
// An absolute path is one rooted at "/". Folders are compared without
// regard to letter case, so a wanted folder that differs from the default
// folder only in case is taken for the default and never asked about.
class SaveFolderPicker final {
public:
    // Each is required.
    struct Ports {
        std::shared_ptr<FolderPickerDialog> picker;
        std::shared_ptr<SaveFolderOwner> owner;
        std::shared_ptr<SaveFolderFiles> files;
    };

    // Throws std::invalid_argument naming a port left unset.
    explicit SaveFolderPicker(Ports ports);

    // The chosen folder, or none when the user cancelled, declined the
    // question, or the caller went away.
    QCoro::Task<std::optional<QString>> choose(std::optional<QString> wantedFolder);

    // The picker opened at `startFolder` when that folder exists, else, and
    // when it vanished before the picker opened, at no folder. Throws
    // std::invalid_argument without a picker.
    static QCoro::Task<std::optional<QString>>
    openAtExistingFolder(std::optional<QString> startFolder, std::shared_ptr<FolderPickerDialog> picker);
    static bool isMissingPathError(const std::exception_ptr& error);

private:
    QCoro::Task<std::optional<QString>> prepare(std::optional<QString> folder);
    QCoro::Task<std::optional<QString>> prepareDefault();
    QCoro::Task<QString> resolveDefault();
    bool active() const { return m_ports.owner->isActive(); }
    static QString identity(const QString& normalizedPath) { return normalizedPath.toLower(); }

    Ports m_ports;
    // Both live for one choice.
    QSet<QString> m_asked;
    std::optional<QString> m_default;
    // A picker destroyed during a choice ends it with no folder.
    LifetimeScope m_scope;
};

} // namespace korvel
