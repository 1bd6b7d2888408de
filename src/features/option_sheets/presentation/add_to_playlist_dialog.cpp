/*
 * Adds the chosen downloads or media items to a playlist the user picks or names. show starts load
 * and the dialog together, so the dialog can appear while the playlists are still being fetched.
 * addTo and createAndAdd both lead to add, which selects one of three routes and turns the outcome
 * into a message or a result. The model may be destroyed during any wait, so load and add check a
 * Lifetime before touching members again.
 */
#include "features/option_sheets/presentation/add_to_playlist_dialog.h"

#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/domain_errors.h"

#include <QQmlExtensionPlugin>

// Whoever opens the dialog gets its QML module with it.
Q_IMPORT_QML_PLUGIN(Korvel_OptionSheetsPlugin)

namespace korvel {

namespace {

QString readable(const std::exception_ptr& error) {
    return AppExceptionX::readableMessage(error,
                                          [](const QString& key) { return AppLocalizations::tr(key); });
}

} // namespace

AddToPlaylistDialogModel::AddToPlaylistDialogModel(std::shared_ptr<UserPlaylistAdditions> repository,
                                                   QList<qint64> downloadIds, QStringList mediaItemIds,
                                                   std::shared_ptr<UserPlaylistMediaAdditions> media)
    : m_repository(std::move(repository))
    , m_downloadIds(std::move(downloadIds))
    , m_mediaItemIds(std::move(mediaItemIds))
    , m_media(std::move(media)) {}

// Appends to m_playlists without clearing it, so it is meant to run once per model, as show does.
QCoro::Task<> AddToPlaylistDialogModel::load() {
    const Lifetime life(this);
    auto loading = m_repository->getUserPlaylists();
    const Result<QList<UserPlaylistSummary>> loaded = co_await std::move(loading);
    // The dialog may have been dismissed during the wait. From here on members are used, so a
    // destroyed model has to stop first.
    if (!life)
        co_return;
    m_loading = false;
    if (loaded.isFailure()) {
        m_errorText = AppLocalizations::tr(QStringLiteral("playlist.addDialog.loadError"), {},
                                           {{QStringLiteral("error"), readable(loaded.exceptionOrNull())}});
    } else {
        for (const UserPlaylistSummary& summary : loaded.dataOrThrow())
            m_playlists << PlaylistChoice{summary.playlistId, summary.title, int(summary.count)};
    }
    Q_EMIT changed();
}

// Passes an id and no title; createAndAdd passes a title and no id. add relies on one of the two
// being set to choose its route.
void AddToPlaylistDialogModel::addTo(const QString& playlistId) {
    if (!playlistId.isEmpty())
        detach(add(playlistId, std::nullopt), this);
}

void AddToPlaylistDialogModel::createAndAdd(const QString& name) {
    // Checked here as well as in add, so that an empty name cannot put a message over an add that
    // is still running.
    if (m_busy)
        return;
    const QString title = name.trimmed();
    if (title.isEmpty()) {
        m_errorText = AppLocalizations::tr(QStringLiteral("playlist.addDialog.nameRequired"));
        Q_EMIT changed();
        Q_EMIT nameNeeded();
        return;
    }
    detach(add(std::nullopt, title), this);
}

// Returns early without a message, so ordinary typing does not make QML read every property again.
void AddToPlaylistDialogModel::nameEdited() {
    if (m_errorText.isEmpty())
        return;
    m_errorText.clear();
    Q_EMIT changed();
}

QCoro::Task<> AddToPlaylistDialogModel::add(std::optional<QString> playlistId,
                                            std::optional<QString> newTitle) {
    // m_busy is set before the first wait, so a second tap during an add ends here, as does a call
    // after the dialog has finished.
    if (m_busy || isFinished())
        co_return;
    const Lifetime life(this);
    m_busy = true;
    m_errorText.clear();
    Q_EMIT changed();
    // Media items win over downloads. With media items and an id they go to that playlist; with
    // media items and only a title the playlist is created first; without media items the
    // repository gets the id or title as given.
    auto adding = m_mediaItemIds.isEmpty() ? addDownloads(std::move(playlistId), std::move(newTitle))
                  : playlistId            ? addMediaItems(*playlistId, titleOf(*playlistId))
                                          : createPlaylistWithMedia(newTitle.value_or(QString()));
    const Result<UserPlaylistAddition> added = co_await std::move(adding);
    if (!life)
        co_return;
    m_busy = false;
    if (added.isFailure()) {
        m_errorText = readable(added.exceptionOrNull());
        Q_EMIT changed();
        co_return;
    }
    // Stored before finish, because show reads the result once the dialog has ended.
    m_result = added.dataOrThrow();
    Q_EMIT changed();
    finish();
}

QCoro::Task<Result<UserPlaylistAddition>> AddToPlaylistDialogModel::addDownloads(std::optional<QString> playlistId,
                                                                               std::optional<QString> newTitle) {
    // The local shared pointer keeps the repository alive until the call completes, even if the
    // model goes away in the meantime.
    const auto repository = m_repository;
    auto adding = repository->addToUserPlaylist(m_downloadIds, std::move(playlistId), std::move(newTitle));
    co_return co_await std::move(adding);
}

// Creates the playlist first because addMediaItems needs its id. If the model is gone after that
// wait, the created playlist is returned as it is and no items are added, since the next step
// would read members.
QCoro::Task<Result<UserPlaylistAddition>> AddToPlaylistDialogModel::createPlaylistWithMedia(QString title) {
    const Lifetime life(this);
    const auto repository = m_repository;
    auto creating = repository->createUserPlaylist(std::move(title));
    const Result<UserPlaylistAddition> created = co_await std::move(creating);
    // The new playlist stays when adding to it fails.
    if (!life || created.isFailure())
        co_return created;
    const UserPlaylistAddition playlist = created.dataOrThrow();
    auto adding = addMediaItems(playlist.playlistId, playlist.title);
    co_return co_await std::move(adding);
}

// Takes id and title by value, and after the wait uses only these and locals, so it needs no
// Lifetime check of its own. Without m_media it returns a failure, which add shows as a message.
QCoro::Task<Result<UserPlaylistAddition>> AddToPlaylistDialogModel::addMediaItems(QString playlistId, QString title) {
    if (!m_media)
        co_return Result<UserPlaylistAddition>::failure(
            std::make_exception_ptr(StateError(QStringLiteral("No database for library media items"))));
    const auto media = m_media;
    auto adding = media->addMediaItems(m_mediaItemIds, playlistId);
    const Result<qint64> added = co_await std::move(adding);
    if (added.isFailure())
        co_return Result<UserPlaylistAddition>::failure(added.exceptionOrNull());
    co_return Result<UserPlaylistAddition>::success({added.dataOrThrow(), playlistId, title});
}

// Looks only at the loaded choices; an id that is not among them gives an empty title.
QString AddToPlaylistDialogModel::titleOf(const QString& playlistId) const {
    for (const PlaylistChoice& choice : m_playlists) {
        if (choice.playlistId == playlistId)
            return choice.title;
    }
    return {};
}

QCoro::Task<std::optional<UserPlaylistAddition>>
AddToPlaylistDialog::show(QPointer<QObject> context, std::shared_ptr<UserPlaylistAdditions> repository,
                          QList<qint64> downloadIds, QStringList mediaItemIds,
                          std::shared_ptr<UserPlaylistMediaAdditions> media) {
    // Has to come before the moves below, which leave these arguments without their contents.
    if ((downloadIds.isEmpty() && mediaItemIds.isEmpty()) || !repository)
        co_return std::nullopt;
    DialogModelPtr<AddToPlaylistDialogModel> model(new AddToPlaylistDialogModel(
        std::move(repository), std::move(downloadIds), std::move(mediaItemIds), std::move(media)));
    // The model starts with m_loading true, so the dialog shows as loading until this completes.
    detach(model->load(), model.get());
    auto showing = runDialogFrom(
        context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/OptionSheets/AddToPlaylistDialog.qml")),
        model.get());
    co_await std::move(showing);
    // Copied out while the model is still held. It is empty when the user dismissed the dialog,
    // also after a failed add.
    const std::optional<UserPlaylistAddition> result = model->result();
    co_return result;
}

} // namespace korvel
