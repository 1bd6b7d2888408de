/*
 * Asks before the rest of an execution is cancelled and returns the answer as a bool.
 * confirmPlaylistExecutionCancel reads the session and its cancellation summary, makes a question
 * of them and hands it to showPlaylistExecutionCancelConfirmation, which runs the QML dialog on a
 * model. The model builds its texts from the question and turns true only through confirm().
 */
#include "features/home/presentation/execution_cancel_dialog.h"

#include "core/l10n/app_localizations.h"
#include "features/executions/domain/playlist_execution_controls.h"

namespace korvel {

PlaylistExecutionCancelDialogModel::PlaylistExecutionCancelDialogModel(PlaylistExecutionCancelQuestion question,
                                                                       bool posts)
    : m_question(question)
    , m_posts(posts) {}

QString PlaylistExecutionCancelDialogModel::message() const
{
    const QString unit = m_posts ? QStringLiteral("Posts") : QStringLiteral("Items");
    // Joins stem and unit into a key: cancelRemaining gives playlistExecution.cancelRemainingPosts
    // for posts and playlistExecution.cancelRemainingItems otherwise.
    const auto key = [&unit](const char* stem) { return QStringLiteral("playlistExecution.") + QLatin1String(stem) + unit; };
    QStringList lines;
    if (m_question.remaining)
        lines << AppLocalizations::tr(key("cancelRemaining"), {},
                                      {{QStringLiteral("count"), QString::number(*m_question.remaining)}});
    else
        lines << AppLocalizations::tr(QStringLiteral("playlistExecution.cancelRemainingUnknown"));
    // This line needs a known total and at least one completed item: 3 of 10 shows it, 0 of 10
    // does not.
    if (m_question.total && m_question.completed > 0)
        lines << AppLocalizations::tr(key("cancelCompleted"), {},
                                      {{QStringLiteral("completed"), QString::number(m_question.completed)},
                                       {QStringLiteral("total"), QString::number(*m_question.total)}});
    lines << AppLocalizations::tr(key("cancelEffect"))
          << AppLocalizations::tr(QStringLiteral("playlistExecution.cancelFilesKept"));
    return lines.join(QLatin1Char('\n'));
}

QString PlaylistExecutionCancelDialogModel::confirmLabel() const
{
    // An unknown remaining count must not be dereferenced below, so the button falls back to a
    // label without a number.
    if (!m_question.remaining)
        return AppLocalizations::tr(QStringLiteral("playlistExecution.cancelDownloads"));
    return AppLocalizations::tr(m_posts ? QStringLiteral("playlistExecution.cancelCountPosts")
                                        : QStringLiteral("playlistExecution.cancelCountItems"),
                                {}, {{QStringLiteral("count"), QString::number(*m_question.remaining)}});
}

void PlaylistExecutionCancelDialogModel::confirm()
{
    if (isFinished())
        return;
    // Set before finish(), so code that goes on once the dialog closes already reads the answer.
    m_confirmed = true;
    finish();
}

QCoro::Task<bool> showPlaylistExecutionCancelConfirmation(QPointer<QObject> context,
                                                          PlaylistExecutionCancelQuestion question, bool posts)
{
    DialogModelPtr<PlaylistExecutionCancelDialogModel> model(new PlaylistExecutionCancelDialogModel(question, posts));
    auto showing = runDialogFrom(
        context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Home/PlaylistExecutionCancelDialog.qml")),
        model.get());
    co_await std::move(showing);
    // The model is owned by this coroutine, so its answer can still be read after the dialog has
    // closed.
    const bool confirmed = model->confirmed();
    co_return confirmed;
}

QCoro::Task<bool> confirmPlaylistExecutionCancel(std::shared_ptr<PlaylistExecutionControls> repository,
                                                 QPointer<QObject> view, QString executionId)
{
    auto reading = repository->getSession(executionId);
    const std::optional<PlaylistExecutionSession> execution = co_await std::move(reading);
    // The view is a QPointer and may be destroyed during an await, so it is tested after this read
    // and again after the summary.
    if (!execution || !view)
        co_return false;
    if (execution->projectsAsHistoryItem())
        co_return true;
    auto counting = repository->getCancellationSummary(executionId);
    const PlaylistExecutionCancellationSummary summary = co_await std::move(counting);
    const auto question = playlistExecutionCancelQuestion(*execution, summary);
    if (!view || !question)
        co_return false;
    const bool posts = execution->sourcePlatform == QLatin1String("tiktok")
                       || execution->sourcePlatform == QLatin1String("instagram");
    auto asking = showPlaylistExecutionCancelConfirmation(view, *question, posts);
    co_return co_await std::move(asking);
}

} // namespace korvel
