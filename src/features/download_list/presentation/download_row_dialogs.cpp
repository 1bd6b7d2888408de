/*
 * Runs the row actions that need an answer first, as static coroutines: each awaits its question,
 * stops when there is no answer or the view has gone, and then passes the answer to the commands
 * or shows a toast. They take the dialogs object by value, so the shared questions and commands
 * stay alive in the coroutine until it ends, whatever becomes of the caller's object.
 */
#include "features/download_list/presentation/download_row_dialogs.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/domain/runtime/download_creation_records.h"
#include "features/downloads/domain/state/schedule_choice.h"

namespace korvel {

DownloadRowDialogs::DownloadRowDialogs(std::shared_ptr<DownloadRowQuestions> questions,
                                       std::shared_ptr<DownloadCommands> commands)
    : m_questions(requiredPort(std::move(questions), "DownloadRowDialogs", "DownloadRowQuestions"))
    , m_commands(requiredPort(std::move(commands), "DownloadRowDialogs", "DownloadCommands")) {}

QCoro::Task<> DownloadRowDialogs::editNote(DownloadRowDialogs dialogs, View view, qint64 id, QString initial) {
    auto asking = dialogs.m_questions->askNote(view, initial);
    const std::optional<QString> text = co_await std::move(asking);
    // The view can be destroyed while the editor is open, which turns the QPointer null, so it is
    // tested only after the wait. A text that is present but empty passes and is saved.
    if (!text || !view)
        co_return;
    // Holds copies because it may run after this coroutine has ended, and starts from the typed
    // text instead of `initial`.
    const auto retry = [dialogs, view, id, draft = *text] {
        if (view)
            detach(editNote(dialogs, view, id, draft), view);
    };
    auto saving = dialogs.m_commands->saveNote(view, id, *text, retry);
    co_await std::move(saving);
}

QCoro::Task<> DownloadRowDialogs::addToPlaylist(DownloadRowDialogs dialogs, View view, qint64 id) {
    auto asking = dialogs.m_questions->askPlaylist(view, {id});
    const std::optional<UserPlaylistAddition> added = co_await std::move(asking);
    if (!added || !view)
        co_return;
    dialogs.m_commands->feedback().show(view, AppSnackBar::Success, playlistAdditionText(*added));
}

QCoro::Task<> DownloadRowDialogs::schedule(DownloadRowDialogs dialogs, View view, qint64 id) {
    auto asking = dialogs.m_questions->askSchedule(view);
    const std::optional<ScheduleChoice> chosen = co_await std::move(asking);
    if (!chosen || !view)
        co_return;
    auto scheduling = dialogs.m_commands->schedule(view, id, fromDateTime(chosen->dateTime), chosen->recurrence);
    co_await std::move(scheduling);
}

QString playlistAdditionText(const UserPlaylistAddition& added) {
    return AppLocalizations::tr(QStringLiteral("playlist.addSuccess"), {},
                                {{QStringLiteral("count"), QString::number(added.addedCount)},
                                 {QStringLiteral("name"), added.title}});
}

} // namespace korvel
