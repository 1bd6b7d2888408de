/*
 * Lets the user pick downloads that a playlist does not hold yet and adds them in one repository
 * call. show filters the candidates, runs the dialog on a model and returns the count the model
 * recorded. The model keeps search text and picks apart, and signals a change after each step that
 * alters what is shown.
 */
#include "features/option_sheets/presentation/add_downloads_to_playlist_dialog.h"

#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/downloads/domain/state/download_filters.h"

namespace korvel {

namespace {

QString translated(const QString& key) {
    return AppLocalizations::tr(key);
}

} // namespace

AddDownloadsToPlaylistDialogModel::AddDownloadsToPlaylistDialogModel(
    std::shared_ptr<UserPlaylistAdditions> repository, QString playlistId, QString playlistTitle,
    QList<DownloadEntity> candidates)
    : m_repository(std::move(repository))
    , m_playlistId(std::move(playlistId))
    , m_playlistTitle(std::move(playlistTitle))
    , m_candidates(std::move(candidates)) {}

// Built afresh from the candidates on each call. A picked row that the search hides stays picked
// and is still added on confirming.
QList<PlaylistDownloadPick> AddDownloadsToPlaylistDialogModel::rows() const {
    QList<PlaylistDownloadPick> rows;
    for (const DownloadEntity& row : m_candidates) {
        if (!matchesDownloadSearch(row, m_search, translated))
            continue;
        // The id goes out as a double, the number type of QML's JavaScript, which is exact for
        // whole numbers up to 2^53.
        rows << PlaylistDownloadPick{double(row.id), row.displayTitle(), m_picked.contains(row.id)};
    }
    return rows;
}

void AddDownloadsToPlaylistDialogModel::setSearch(const QString& text) {
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT changed();
}

void AddDownloadsToPlaylistDialogModel::toggle(qint64 id) {
    // remove reports whether the id was there, so a single lookup tells picking from unpicking.
    if (!m_picked.remove(id))
        m_picked.insert(id);
    Q_EMIT changed();
}

void AddDownloadsToPlaylistDialogModel::confirm() {
    if (!m_picked.isEmpty())
        detach(add(), this);
}

QCoro::Task<> AddDownloadsToPlaylistDialogModel::add() {
    // Stops a second confirmation from sending the same picks while the first is still running.
    if (m_busy || isFinished() || m_picked.isEmpty())
        co_return;
    // Walking the candidates gives the ids in list order; the set has no defined order.
    QList<qint64> ids;
    for (const DownloadEntity& row : m_candidates)
        if (m_picked.contains(row.id))
            ids << row.id;
    const Lifetime life(this);
    m_busy = true;
    m_errorText.clear();
    Q_EMIT changed();
    auto adding = m_repository->addToUserPlaylist(ids, m_playlistId);
    const Result<UserPlaylistAddition> added = co_await std::move(adding);
    // The model may be destroyed during the wait, so no member may be touched before this test.
    if (!life)
        co_return;
    m_busy = false;
    if (added.isFailure()) {
        // After a failure the picks remain and busy is off, so the user can confirm again.
        m_errorText = AppExceptionX::readableMessage(added.exceptionOrNull(), translated);
        Q_EMIT changed();
        co_return;
    }
    // Recorded before finish, because show reads the count once the dialog has ended.
    m_added = added.dataOrThrow().addedCount;
    Q_EMIT changed();
    finish();
}

QCoro::Task<std::optional<qint64>>
AddDownloadsToPlaylistDialog::show(QPointer<QObject> context, std::shared_ptr<UserPlaylistAdditions> repository,
                                   QString playlistId, QString playlistTitle, DownloadRecords downloads,
                                   QSet<qint64> members) {
    if (!repository)
        co_return std::nullopt;
    QList<DownloadEntity> candidates;
    for (const DownloadEntity& row : downloads)
        if (!members.contains(row.id))
            candidates << row;
    // This coroutine holds the model across the wait below, so the count can still be read
    // afterwards.
    DialogModelPtr<AddDownloadsToPlaylistDialogModel> model(new AddDownloadsToPlaylistDialogModel(
        std::move(repository), std::move(playlistId), std::move(playlistTitle), std::move(candidates)));
    auto showing = runDialogFrom(
        context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/OptionSheets/AddDownloadsToPlaylistDialog.qml")),
        model.get());
    co_await std::move(showing);
    const std::optional<qint64> added = model->added();
    co_return added;
}

} // namespace korvel
