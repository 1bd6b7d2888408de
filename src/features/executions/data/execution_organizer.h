#pragma once

#include "features/download_model/domain/services/runtime_log.h"
#include "features/executions/data/execution_engine_ports.h"
#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <QCoroTask>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class AppDatabase;
class LibraryDestinationResolver;
class LibraryRepository;
class PlaylistExecutionRepository;
class SourceExecutionRepository;
template <class T>
class AsyncValue;

// The organisation step of an execution: before its first item is prepared,
// the library collection and the player playlist it asked for are found or
// created under ids the execution owns, and recorded on the session. The
// store's claim keeps the step exclusive across runtimes; here one step per
// execution runs at a time, and a successful one is remembered for the life
// of the engine. A failed step removes what it created.
class ExecutionOrganizer final : public ExecutionOrganization,
                                 public std::enable_shared_from_this<ExecutionOrganizer> {
public:
    // Every part is required and a missing one throws, naming it. The user
    // playlists live in `database`; collections are found and made under
    // the Library Root that `root` reads.
    ExecutionOrganizer(std::shared_ptr<PlaylistExecutionRepository> executions,
                       std::shared_ptr<SourceExecutionRepository> sources, std::shared_ptr<LibraryRepository> library,
                       std::shared_ptr<AppDatabase> database, std::shared_ptr<const ExecutionLibraryRoot> root,
                       RuntimeLog log);
    ~ExecutionOrganizer() override;

    using EnsureStep = std::function<QCoro::Task<PlaylistExecutionSession>(PlaylistExecutionSession)>;

    // The coordinator's organisation callback: false (with the session set
    // to need attention) when the step failed.
    QCoro::Task<bool> preparePlaylistExecutionOrganization(PlaylistExecutionSession session) override;
    // The same callback over another organisation step.
    static QCoro::Task<bool> prepareThrough(EnsureStep ensure, std::shared_ptr<SourceExecutionRepository> sources,
                                            RuntimeLog log, PlaylistExecutionSession session);
    // The session once organised; fails with the step's error.
    QCoro::Task<PlaylistExecutionSession> ensurePlaylistExecutionOrganization(PlaylistExecutionSession session) override;
    // Removes what a failed step created, each half on its own; never throws.
    QCoro::Task<> rollbackExecutionOwnedOrganization(std::optional<QString> createdCollectionId,
                                                     std::optional<QString> libraryRoot,
                                                     std::optional<QString> createdPlayerPlaylistId);

    // `prefix` + "_" + the id with every character outside [A-Za-z0-9_-]
    // made "_"; an empty id throws ArgumentError.
    static QString executionOwnedOrganizationId(const QString& prefix, const QString& executionId);
    // A collection name the library accepts, else "Download " and the
    // first 8 characters of the execution id.
    static QString safeExecutionCollectionName(const QString& name, const QString& executionId);

private:
    struct Created {
        std::optional<QString> collectionId;
        std::optional<QString> playerPlaylistId;
    };
    struct Collection {
        QString id;
        QString path;
    };
    QCoro::Task<PlaylistExecutionSession> organize(QString executionId);
    QCoro::Task<PlaylistExecutionSession> organizeClaimed(PlaylistExecutionSession session, QString root,
                                                          std::shared_ptr<Created> created);
    QCoro::Task<Collection> ensureCollection(PlaylistExecutionSession session, QString root,
                                             std::shared_ptr<Created> created);
    QCoro::Task<QString> ensurePlayerPlaylist(PlaylistExecutionSession session, std::shared_ptr<Created> created);
    QCoro::Task<PlaylistExecutionSession> readSession(QString executionId);
    void log(LogLevel level, const QString& line) const;

    std::shared_ptr<PlaylistExecutionRepository> m_executions;
    std::shared_ptr<SourceExecutionRepository> m_sources;
    std::shared_ptr<LibraryRepository> m_library;
    std::shared_ptr<LibraryDestinationResolver> m_destinations;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<const ExecutionLibraryRoot> m_root;
    RuntimeLog m_log;
    QHash<QString, std::shared_ptr<AsyncValue<PlaylistExecutionSession>>> m_preparations;
};

} // namespace korvel
