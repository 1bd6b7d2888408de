#include "features/library/presentation/library_root_confirmation.h"

#include "features/library/data/library_root_service.h"
#include "features/library/domain/library_path_policy.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

// Moving finished downloads out of the library would empty it behind its back.
QCoro::Task<bool> ensureLibraryCompatiblePostDownloadAction(LibraryRootConfirmationDeps deps)
{
    const PostDownloadAction action = deps.postDownloadAction();
    if (action != PostDownloadAction::moveToFolder && action != PostDownloadAction::deleteAfterMove)
        co_return true;
    const bool accepted = co_await deps.prompter->askUseLibraryAfterDownload();
    if (!accepted || !deps.mounted())
        co_return false;
    co_await deps.updatePostDownloadAction(PostDownloadAction::none);
    co_return true;
}

QCoro::Task<bool> persistLibraryRootSetting(LibraryRootConfirmationDeps deps, QString noted, QString candidate)
{
    if (LibraryPathPolicy::canonical(noted) == LibraryPathPolicy::canonical(candidate))
        co_return true;
    const bool saved = co_await deps.updateDownloadPath(candidate);
    if (!saved && deps.mounted())
        deps.prompter->showMessage(deps.tr(QStringLiteral("home.preferenceSaveFailed")));
    co_return saved;
}

QString libraryRootPickerStart(const QString& candidate)
{
    const QString canonical = LibraryPathPolicy::canonical(candidate);
    QDir parent(canonical);
    return parent.cdUp() ? parent.absolutePath() : canonical;
}

} // namespace

QCoro::Task<bool> ensureLibraryRootConfirmed(LibraryRootConfirmationDeps deps, std::optional<QString> candidateRoot)
{
    if (!co_await ensureLibraryCompatiblePostDownloadAction(deps) || !deps.mounted())
        co_return false;
    const QString noted = deps.downloadPath();
    QString candidate = candidateRoot && !candidateRoot->trimmed().isEmpty() ? candidateRoot->trimmed() : noted;
    const std::shared_ptr<LibraryRootService> roots = deps.rootService;
    while (deps.mounted()) {
        if (co_await roots->isConfirmed(candidate))
            co_return co_await persistLibraryRootSetting(deps, noted, candidate);
        if (!deps.mounted())
            break;
        const std::optional<LibraryRootAction> action = co_await deps.prompter->askConfirmRoot(candidate);
        if (!action || !deps.mounted())
            co_return false;
        if (*action == LibraryRootAction::change) {
            const std::optional<QString> picked = co_await deps.prompter->pickRootFolder(libraryRootPickerStart(candidate));
            if (picked && !picked->trimmed().isEmpty())
                candidate = picked->trimmed();
            continue;
        }
        const std::optional<QString> stored = co_await roots->confirmedRoot();
        Result<LibraryRootService::Done> outcome;
        if (!stored || QDir::cleanPath(*stored) == QDir::cleanPath(candidate)) {
            outcome = co_await roots->confirm(candidate);
        } else {
            if (!deps.mounted())
                break;
            const std::optional<LibraryRootChangeMode> mode = co_await deps.prompter->askChangeMode();
            if (!mode || !deps.mounted())
                co_return false;
            outcome = co_await roots->changeRoot(*mode == LibraryRootChangeMode::copy, candidate);
        }
        if (outcome.isSuccess())
            co_return co_await persistLibraryRootSetting(deps, noted, candidate);
        if (deps.mounted())
            deps.prompter->showMessage(AppExceptionX::readableMessage(outcome.exceptionOrNull(), deps.tr));
    }
    co_return false;
}

} // namespace korvel
