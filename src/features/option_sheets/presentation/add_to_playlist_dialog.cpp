#include "features/option_sheets/presentation/add_to_playlist_dialog.h"

#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"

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

AddToPlaylistDialogModel::AddToPlaylistDialogModel(std::shared_ptr<DownloadRepository> repository,
                                                   QList<qint64> downloadIds)
    : m_repository(std::move(repository))
    , m_downloadIds(std::move(downloadIds)) {}

QCoro::Task<> AddToPlaylistDialogModel::load() {
    const QPointer<AddToPlaylistDialogModel> self(this);
    auto loading = m_repository->getUserPlaylists();
    const Result<QList<UserPlaylistSummary>> loaded = co_await std::move(loading);
    if (!self)
        co_return;
    m_loading = false;
    if (loaded.isFailure()) {
        m_errorText = AppLocalizations::tr(QStringLiteral("playlist.addDialog.loadError"), {},
                                           {{QStringLiteral("error"), readable(loaded.exceptionOrNull())}});
    } else {
        for (const UserPlaylistSummary& summary : loaded.dataOrThrow())
            m_playlists << QVariantMap{{QStringLiteral("playlistId"), summary.playlistId},
                                       {QStringLiteral("title"), summary.title},
                                       {QStringLiteral("count"), summary.count}};
    }
    Q_EMIT changed();
}

void AddToPlaylistDialogModel::addTo(const QString& playlistId) {
    if (!playlistId.isEmpty())
        detach(add(playlistId, std::nullopt), this);
}

void AddToPlaylistDialogModel::createAndAdd(const QString& name) {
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

void AddToPlaylistDialogModel::nameEdited() {
    if (m_errorText.isEmpty())
        return;
    m_errorText.clear();
    Q_EMIT changed();
}

QCoro::Task<> AddToPlaylistDialogModel::add(std::optional<QString> playlistId,
                                            std::optional<QString> newTitle) {
    if (m_busy || isFinished())
        co_return;
    const QPointer<AddToPlaylistDialogModel> self(this);
    m_busy = true;
    m_errorText.clear();
    Q_EMIT changed();
    auto adding = m_repository->addToUserPlaylist(m_downloadIds, std::move(playlistId), std::move(newTitle));
    const Result<UserPlaylistAddition> added = co_await std::move(adding);
    if (!self)
        co_return;
    m_busy = false;
    if (added.isFailure()) {
        m_errorText = readable(added.exceptionOrNull());
        Q_EMIT changed();
        co_return;
    }
    m_result = added.dataOrThrow();
    Q_EMIT changed();
    finish();
}

QCoro::Task<std::optional<UserPlaylistAddition>>
AddToPlaylistDialog::show(QPointer<QObject> context, std::shared_ptr<DownloadRepository> repository,
                          QList<qint64> downloadIds) {
    if (downloadIds.isEmpty() || !repository)
        co_return std::nullopt;
    DialogModelPtr<AddToPlaylistDialogModel> model(
        new AddToPlaylistDialogModel(std::move(repository), std::move(downloadIds)));
    detach(model->load(), model.get());
    auto showing = runDialogFrom(
        context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/OptionSheets/AddToPlaylistDialog.qml")),
        model.get());
    co_await std::move(showing);
    const std::optional<UserPlaylistAddition> result = model->result();
    co_return result;
}

} // namespace korvel
