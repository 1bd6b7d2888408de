/*
 * Leads the user through confirming a Library Root. The post-download action is settled first,
 * then a loop asks about one candidate until it is confirmed, replaced or dismissed, and the
 * download folder is saved only after the root is confirmed. Each step may suspend for a dialog or
 * a store, so the asker's lifetime is checked again before the next question or message.
 */
#include "features/library/presentation/library_root_confirmation.h"

#include "core/utils/required_port.h"
#include "features/library/domain/library_path_policy.h"
#include "features/library/domain/library_roots.h"
#include "features/library/presentation/library_root_settings.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>
#include <string>

namespace korvel {

namespace {

// Moving finished downloads out of the library would empty it behind its back.
QCoro::Task<bool> ensureLibraryCompatiblePostDownloadAction(LibraryRootConfirmation::Ports deps)
{
    // The two moving actions need the user's consent to be switched off; any other action passes
    // without a question.
    const PostDownloadAction action = deps.settings->postDownloadAction();
    if (action != PostDownloadAction::moveToFolder && action != PostDownloadAction::deleteAfterMove)
        co_return true;
    auto askingAction = deps.prompter->askUseLibraryAfterDownload();
    const bool accepted = co_await std::move(askingAction);
    if (!accepted || !deps.asker)
        co_return false;
    // Saved at once, before the root is asked about, so dismissing a later dialog does not bring
    // the old action back.
    auto clearingAction = deps.settings->savePostDownloadAction(PostDownloadAction::none);
    co_await std::move(clearingAction);
    co_return true;
}

QCoro::Task<bool> persistLibraryRootSetting(LibraryRootConfirmation::Ports deps, QString noted, QString candidate)
{
    // Two spellings with the same canonical form count as the same folder, and nothing is written.
    if (LibraryPathPolicy::canonical(noted) == LibraryPathPolicy::canonical(candidate))
        co_return true;
    auto savingPath = deps.settings->saveDownloadPath(candidate);
    const bool saved = co_await std::move(savingPath);
    // The result is false with or without the message; a vanished asker only means there is nobody
    // to tell.
    if (!saved && deps.asker)
        deps.prompter->showMessage(deps.tr(QStringLiteral("home.preferenceSaveFailed")));
    co_return saved;
}

QString libraryRootPickerStart(const QString& candidate)
{
    // Starts one level up, so that the candidate itself can be seen and picked: for
    // /media/videos/library the picker opens in /media/videos. Where there is no parent to go to,
    // it opens in the folder itself.
    const QString canonical = LibraryPathPolicy::canonical(candidate);
    QDir parent(canonical);
    return parent.cdUp() ? parent.absolutePath() : canonical;
}

QCoro::Task<bool> confirmLibraryRoot(LibraryRootConfirmation::Ports deps, std::optional<QString> candidateRoot)
{
    auto checking = ensureLibraryCompatiblePostDownloadAction(deps);
    if (!co_await std::move(checking) || !deps.asker)
        co_return false;
    // Read once before the loop, so the final save is compared with the folder set at the start,
    // however many candidates are tried.
    const QString noted = deps.settings->downloadPath();
    QString candidate =
        candidateRoot && !candidateRoot->trimmed().isEmpty() ? candidateRoot->trimmed() : deps.root;
    const std::shared_ptr<LibraryRoots> roots = deps.roots;
    while (deps.asker) {
        auto asking = roots->isConfirmed(candidate);
        // An already confirmed candidate skips the dialogs, but the download folder may still
        // differ and is brought into line.
        if (co_await std::move(asking)) {
            auto saving = persistLibraryRootSetting(deps, noted, candidate);
            co_return co_await std::move(saving);
        }
        if (!deps.asker)
            break;
        auto askingAction = deps.prompter->askConfirmRoot(candidate);
        const std::optional<LibraryRootAction> action = co_await std::move(askingAction);
        if (!action || !deps.asker)
            co_return false;
        if (*action == LibraryRootAction::change) {
            auto picking = deps.prompter->pickRootFolder(libraryRootPickerStart(candidate));
            const std::optional<QString> picked = co_await std::move(picking);
            // A cancelled picker keeps the candidate, and the loop then asks about the same folder
            // again. A newly picked folder also starts from the top, so it may turn out to be
            // confirmed already.
            if (picked && !picked->trimmed().isEmpty())
                candidate = picked->trimmed();
            continue;
        }
        auto readingStored = roots->confirmedRoot();
        const std::optional<QString> stored = co_await std::move(readingStored);
        Result<LibraryRoots::Done> outcome;
        // With no root stored, or the same one, a plain confirm is enough; cleanPath makes
        // "/media/lib/" and "/media/lib" equal. A different stored root means the library is
        // changing place, so the user must first choose between copying and using the new folder.
        if (!stored || QDir::cleanPath(*stored) == QDir::cleanPath(candidate)) {
            auto confirming = roots->confirm(candidate);
            outcome = co_await std::move(confirming);
        } else {
            if (!deps.asker)
                break;
            auto askingMode = deps.prompter->askChangeMode();
            const std::optional<LibraryRootChangeMode> mode = co_await std::move(askingMode);
            if (!mode || !deps.asker)
                co_return false;
            auto changing = roots->changeRoot(*mode == LibraryRootChangeMode::copy, candidate);
            outcome = co_await std::move(changing);
        }
        if (outcome.isSuccess()) {
            auto saving = persistLibraryRootSetting(deps, noted, candidate);
            co_return co_await std::move(saving);
        }
        // After a failure the loop goes round with the same candidate, so the user can try again,
        // change the folder or dismiss.
        if (deps.asker)
            deps.prompter->showMessage(AppExceptionX::readableMessage(outcome.exceptionOrNull(), deps.tr));
    }
    co_return false;
}

} // namespace

// The ports are checked here, which lets the flow use them without null checks; the asker is left
// out because its absence is a normal way for the flow to end.
LibraryRootConfirmation::LibraryRootConfirmation(Ports ports) : m_ports(std::move(ports))
{
    constexpr const char* owner = "LibraryRootConfirmation";
    requiredPort(m_ports.roots, owner, "LibraryRoots");
    requiredPort(m_ports.prompter, owner, "LibraryRootPrompter");
    requiredPort(m_ports.settings, owner, "LibraryRootSettings");
    if (!m_ports.tr)
        throw std::invalid_argument(std::string(owner) + ": the TextLookup is required");
}

QCoro::Task<bool> LibraryRootConfirmation::ensureConfirmed(std::optional<QString> candidateRoot) const
{
    // The ports go in by value, so the running coroutine has its own copy and does not depend on
    // this object staying alive.
    return confirmLibraryRoot(m_ports, std::move(candidateRoot));
}

} // namespace korvel
