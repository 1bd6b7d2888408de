#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"

namespace korvel {

namespace {

const QString kUserPlaylistPrefix = QStringLiteral("user_");

void validateUserPlaylistId(const QString& playlistId) {
    if (!playlistId.startsWith(kUserPlaylistPrefix))
        throw AppException::validation(QStringLiteral("Expected user playlist id, got ") + playlistId);
}

QString requireTitle(const QString& title, const char* message) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        throw AppException::validation(QString::fromLatin1(message));
    return trimmed;
}

AppException playlistGone(const QString& playlistId, bool withFieldError) {
    const QString message = QStringLiteral("Playlist %1 no longer exists").arg(playlistId);
    if (!withFieldError)
        return AppException::validation(message);
    return AppException::validation(
        message, ValidationErrors{{QStringLiteral("playlist"), QStringLiteral("notFound")}});
}

std::optional<QString> titleOf(const std::vector<UserPlaylistSummary>& summaries, const QString& playlistId) {
    for (const auto& summary : summaries)
        if (summary.playlistId == playlistId)
            return summary.title;
    return std::nullopt;
}

template <class T> QList<T> toList(std::vector<T> values) {
    return QList<T>(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
}

} // namespace

QCoro::Task<Result<DownloadEntity>> DownloadRepositoryImpl::getDownloadById(qint64 id) {
    return runCatching<DownloadEntity>([self = shared_from_this(), id] { return self->requireRow(id); });
}

QCoro::Task<Result<QList<DownloadEntity>>> DownloadRepositoryImpl::getAllDownloads() {
    return runCatching<QList<DownloadEntity>>(
        [self = shared_from_this()]() -> QCoro::Task<QList<DownloadEntity>> {
            co_return DownloadMapper::toDomainList(co_await self->m_deps.localDataSource->getAllDownloads());
        });
}

QCoro::Task<Result<std::optional<DownloadEntity>>>
DownloadRepositoryImpl::getDownloadByBrowserIntentId(QString browserIntentId) {
    return runCatching<std::optional<DownloadEntity>>(
        [self = shared_from_this(), browserIntentId]() -> QCoro::Task<std::optional<DownloadEntity>> {
            const auto row =
                co_await self->m_deps.localDataSource->getDownloadByBrowserIntentId(browserIntentId);
            co_return row ? std::optional(DownloadMapper::toDomain(*row)) : std::nullopt;
        });
}

QCoro::Task<Result<QSet<qint64>>> DownloadRepositoryImpl::getDownloadIdsHeldByPausedExecutions() {
    return runCatching<QSet<qint64>>([self = shared_from_this()] {
        return self->m_deps.localDataSource->getDownloadIdsHeldByPausedExecutions();
    });
}

AppDatabase::WatchHandle
DownloadRepositoryImpl::watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                          std::function<void(std::exception_ptr)> onError) {
    return m_deps.localDataSource->watchAllDownloads(std::move(onDownloads), std::move(onError));
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::saveUserNote(qint64 id, QString note) {
    return unitResult(
        [this, id, note]() -> QCoro::Task<> { co_await m_deps.localDataSource->saveUserNote(id, note); });
}

QCoro::Task<Result<bool>> DownloadRepositoryImpl::isDaemonOwned(qint64 id) {
    return runCatching<bool>([self = shared_from_this(), id]() -> QCoro::Task<bool> {
        co_return (co_await self->m_deps.localDataSource->getDaemonOwnership(id)).has_value();
    });
}

QCoro::Task<Result<QSet<qint64>>> DownloadRepositoryImpl::getDaemonOwnedDownloadIds() {
    return runCatching<QSet<qint64>>(
        [self = shared_from_this()] { return self->m_deps.localDataSource->getDaemonOwnedDownloadIds(); });
}

QCoro::Task<Result<QList<UserPlaylistSummary>>> DownloadRepositoryImpl::getUserPlaylists() {
    return runCatching<QList<UserPlaylistSummary>>(
        [self = shared_from_this()]() -> QCoro::Task<QList<UserPlaylistSummary>> {
            co_return toList(co_await self->m_deps.localDataSource->getUserPlaylistSummaries());
        });
}

AppDatabase::WatchHandle DownloadRepositoryImpl::watchUserPlaylistChanges(std::function<void()> onChange) {
    return m_deps.localDataSource->watchUserPlaylistChanges(std::move(onChange));
}

QCoro::Task<Result<QList<UserPlaylistMembership>>> DownloadRepositoryImpl::getUserPlaylistMemberships() {
    return runCatching<QList<UserPlaylistMembership>>(
        [self = shared_from_this()]() -> QCoro::Task<QList<UserPlaylistMembership>> {
            co_return toList(co_await self->m_deps.localDataSource->getUserPlaylistMemberships());
        });
}

QCoro::Task<Result<UserPlaylistAddition>> DownloadRepositoryImpl::createUserPlaylist(QString title) {
    return runCatching<UserPlaylistAddition>(
        [self = shared_from_this(), title]() -> QCoro::Task<UserPlaylistAddition> {
            const QString trimmed = requireTitle(title, "Playlist title cannot be empty");
            const QString playlistId = kUserPlaylistPrefix + uuidV4();
            co_await self->m_deps.localDataSource->upsertUserPlaylist(playlistId, trimmed);
            co_return UserPlaylistAddition{0, playlistId, trimmed};
        });
}

QCoro::Task<Result<UserPlaylistAddition>>
DownloadRepositoryImpl::addToUserPlaylist(QList<qint64> downloadIds, std::optional<QString> playlistId,
                                          std::optional<QString> newPlaylistTitle) {
    return runCatching<UserPlaylistAddition>([self = shared_from_this(), downloadIds, playlistId,
                                              newPlaylistTitle]() -> QCoro::Task<UserPlaylistAddition> {
        auto& local = *self->m_deps.localDataSource;
        if (downloadIds.isEmpty())
            throw AppException::validation(QStringLiteral("addToUserPlaylist called with no downloadIds"));
        if (!playlistId) {
            const QString title =
                requireTitle(newPlaylistTitle.value_or(QString()), "New playlist requires a non-empty title");
            const QString newId = kUserPlaylistPrefix + uuidV4();
            const qint64 added = co_await local.createUserPlaylistWithDownloads(downloadIds, newId, title);
            co_return UserPlaylistAddition{added, newId, title};
        }
        const auto title = titleOf(co_await local.getUserPlaylistSummaries(), *playlistId);
        if (!title)
            throw playlistGone(*playlistId, false);
        const qint64 added = co_await local.addDownloadsToUserPlaylist(downloadIds, *playlistId);
        co_return UserPlaylistAddition{added, *playlistId, *title};
    });
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::renameUserPlaylist(QString playlistId, QString title) {
    return unitResult([this, playlistId, title]() -> QCoro::Task<> {
        validateUserPlaylistId(playlistId);
        const QString trimmed = requireTitle(title, "Playlist title cannot be empty");
        auto awaiting = m_deps.localDataSource->renameUserPlaylist(playlistId, trimmed);
        if (co_await std::move(awaiting) == 0)
            throw playlistGone(playlistId, true);
    });
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::reorderUserPlaylist(QList<qint64> orderedDownloadIds,
                                                                      QString playlistId) {
    return unitResult([this, orderedDownloadIds, playlistId]() -> QCoro::Task<> {
        validateUserPlaylistId(playlistId);
        if (!orderedDownloadIds.isEmpty())
            co_await m_deps.localDataSource->reorderUserPlaylist(orderedDownloadIds, playlistId);
    });
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::removeFromUserPlaylist(qint64 id, QString playlistId) {
    return unitResult([this, id, playlistId]() -> QCoro::Task<> {
        validateUserPlaylistId(playlistId);
        co_await m_deps.localDataSource->removeDownloadFromUserPlaylist(id, playlistId);
    });
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::removeMediaItemFromUserPlaylist(QString mediaItemId,
                                                                                  QString playlistId) {
    return unitResult([this, mediaItemId, playlistId]() -> QCoro::Task<> {
        validateUserPlaylistId(playlistId);
        co_await m_deps.localDataSource->removeMediaItemFromUserPlaylist(mediaItemId, playlistId);
    });
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::deleteUserPlaylist(QString playlistId) {
    return unitResult([this, playlistId]() -> QCoro::Task<> {
        validateUserPlaylistId(playlistId);
        co_await m_deps.localDataSource->deleteUserPlaylist(playlistId);
    });
}

} // namespace korvel
