#pragma once

#include "core/utils/async/lifetime.h"
#include "features/url_intake/domain/missing_save_folder_choice.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace korvel {

enum class FileEntityType { notFound, directory, file, other };

// Opens the folder picker for a download folder so that it never starts in
// a folder that does not exist: a missing folder is recreated after asking
// once, or replaced by the default folder, which is created when missing.
// An absolute path is one rooted at "/". Folders are compared without
// regard to letter case, so a wanted folder that differs from the default
// folder only in case is taken for the default and never asked about.
class SaveFolderPicker final {
public:
    struct Callbacks {
        std::function<QCoro::Task<QString>()> resolveDefault;
        std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> startFolder)> openPicker;
        std::function<QCoro::Task<std::optional<MissingSaveFolderChoice>>(QString path)> askMissingFolder;
        // True while the caller's view still exists.
        std::function<bool()> isActive;
        // Default: the type of the path on disk, following links, looked up on a worker.
        std::function<QCoro::Task<FileEntityType>(QString path)> entityType;
        // Default: creates the folder with its missing parents on a worker.
        std::function<QCoro::Task<void>(QString path)> createDirectory;
        // Told of a file-system error met while preparing the wanted folder.
        std::function<void(const std::exception_ptr&)> onPrepareError;
    };

    explicit SaveFolderPicker(Callbacks callbacks);

    // The chosen folder, or none when the user cancelled, declined the
    // question, or the caller went away.
    QCoro::Task<std::optional<QString>> choose(std::optional<QString> wantedFolder);

    static QCoro::Task<std::optional<QString>> openAtExistingFolder(
        std::optional<QString> startFolder,
        std::function<QCoro::Task<std::optional<QString>>(std::optional<QString>)> openPicker);
    static bool isMissingPathError(const std::exception_ptr& error);

private:
    QCoro::Task<std::optional<QString>> prepare(std::optional<QString> folder);
    QCoro::Task<std::optional<QString>> prepareDefault();
    QCoro::Task<QString> resolveDefault();
    bool active() const { return !m_callbacks.isActive || m_callbacks.isActive(); }
    static QString identity(const QString& normalizedPath) { return normalizedPath.toLower(); }

    Callbacks m_callbacks;
    // Both live for one choice.
    QSet<QString> m_asked;
    std::optional<QString> m_default;
    // A picker destroyed during a choice ends it with no folder.
    LifetimeScope m_scope;
};

} // namespace korvel
