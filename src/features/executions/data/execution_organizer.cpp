/*
 * Gives an execution its library collection and player playlist and records their ids on its row.
 * Calls for the same execution id share one run through m_preparations: organize claims the row,
 * organizeClaimed creates what is missing and commits it, and a failure rolls back what that run
 * noted in Created. The ids are derived from the execution id, so a repeated run recognises what
 * an earlier one left behind. Preparing, as opposed to ensuring, turns a failure into false after
 * marking the row and logging it.
 */
#include "features/executions/data/execution_organizer.h"

#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/providers/async_value.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/files/file_utils.h"
#include "features/download_runtime/data/download_store/user_playlist_queries.h"
#include "features/library/domain/library_destination_resolver.h"
#include "features/library/data/library_repository.h"
#include "features/library/domain/collection_name_policy.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/executions/data/source_store/source_execution_repository.h"

#include <algorithm>
#include <stdexcept>

namespace korvel {

namespace {

const QString kOrganizerGone = QStringLiteral("organizer_disposed");

// Attempts run from the bare name to the one ending in (100).
constexpr int kCollectionNameAttempts = 100;
// Counted in code points, so the cut cannot split a surrogate pair. The attempt suffix is added
// after the cut: a base of 110 with " (100)" reaches 116.
constexpr qsizetype kCollectionNameCodePoints = 110;

// Blank text counts as absent, so callers can fall back with value_or.
std::optional<QString> organizerTrimmedOrNone(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// For the base Mix, attempt 1 gives Mix and attempt 2 gives Mix (2).
QString organizerAttemptName(const QString& base, int attempt)
{
    return attempt == 1 ? base : base + QStringLiteral(" (") + QString::number(attempt) + QLatin1Char(')');
}

} // namespace

// The destination resolver is built from m_library, because the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so m_library has to be declared
// before m_destinations.
ExecutionOrganizer::ExecutionOrganizer(std::shared_ptr<PlaylistExecutionRepository> executions,
                                       std::shared_ptr<SourceExecutionRepository> sources,
                                       std::shared_ptr<LibraryRepository> library,
                                       std::shared_ptr<AppDatabase> database,
                                       std::shared_ptr<const ExecutionLibraryRoot> root, RuntimeLog log)
    : m_executions(requiredPort(std::move(executions), "ExecutionOrganizer", "PlaylistExecutionRepository"))
    , m_sources(requiredPort(std::move(sources), "ExecutionOrganizer", "SourceExecutionRepository"))
    , m_library(requiredPort(std::move(library), "ExecutionOrganizer", "LibraryRepository"))
    , m_destinations(std::make_shared<LibraryDestinationResolver>(m_library))
    , m_database(requiredPort(std::move(database), "ExecutionOrganizer", "AppDatabase"))
    , m_root(requiredPort(std::move(root), "ExecutionOrganizer", "ExecutionLibraryRoot"))
    , m_log(std::move(log))
{
    // Refused here because log() calls it without a test, also in the middle of a rollback.
    if (!m_log)
        throw std::invalid_argument("ExecutionOrganizer: the RuntimeLog is required");
}

ExecutionOrganizer::~ExecutionOrganizer() = default;

// The same execution gives the same id each time, which is how ensureCollection finds an earlier
// run's collection. With the prefix col_exec, the execution id ab:12 becomes col_exec_ab_12.
QString ExecutionOrganizer::executionOwnedOrganizationId(const QString& prefix, const QString& executionId)
{
    // Blank ids are refused, as they would not tell one execution's collection from another's.
    if (executionId.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Execution ID is required"), QStringLiteral("id"), executionId);
    QString safe = executionId;
    for (QChar& c : safe) {
        // Plain ASCII ranges, so accented letters are replaced too. Each UTF-16 unit is replaced
        // by one underscore, which leaves the length unchanged.
        const bool kept = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'-';
        if (!kept)
            c = u'_';
    }
    return prefix + QLatin1Char('_') + safe;
}

QString ExecutionOrganizer::safeExecutionCollectionName(const QString& name, const QString& executionId)
{
    // The fallback carries the first eight characters of the execution id; a shorter id is used
    // whole.
    const QString fallback = QStringLiteral("Download ") + executionId.left(8);
    const QString safe = FileUtils::sanitizeFilename(name);
    // A name of nothing but dropped characters comes back as the file rules'
    // own placeholder; the execution's fallback at least says which run it is.
    if (safe == FileUtils::kFallbackName && name.trimmed().compare(safe, Qt::CaseInsensitive) != 0)
        return fallback;
    // The cut is made on code points, not on QString's UTF-16 units, where it could leave half a
    // character.
    const QList<uint> codePoints = safe.toUcs4();
    const QList<uint> kept = codePoints.mid(0, kCollectionNameCodePoints);
    const QString cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
    try {
        return CollectionNamePolicy::normalize(cut).name;
    } catch (const CollectionNameException&) {
        // A name that the policy refuses even after sanitising does not fail the execution; it
        // gets the fallback.
        return fallback;
    }
}

void ExecutionOrganizer::log(LogLevel level, const QString& line) const
{
    m_log(level, line);
}

QCoro::Task<bool> ExecutionOrganizer::preparePlaylistExecutionOrganization(PlaylistExecutionSession session)
{
    const auto self = shared_from_this();
    // The step holds the organizer itself, while prepareThrough works on the repository and log it
    // is handed and not on members.
    EnsureStep ensure = [self](PlaylistExecutionSession organized) {
        return self->ensurePlaylistExecutionOrganization(std::move(organized));
    };
    auto preparing = prepareThrough(std::move(ensure), m_sources, m_log, std::move(session));
    co_return co_await std::move(preparing);
}

QCoro::Task<bool> ExecutionOrganizer::prepareThrough(EnsureStep ensure,
                                                         std::shared_ptr<SourceExecutionRepository> sources,
                                                         RuntimeLog log, PlaylistExecutionSession session)
{
    // The error is caught into a value because co_await is not allowed inside a catch handler, and
    // marking the row below needs one.
    auto organizing = caught(ensure(session));
    const std::exception_ptr failure = (co_await std::move(organizing)).exceptionOrNull();
    if (!failure)
        co_return true;
    // Caught separately, so that a failure to mark the row neither escapes nor hides the first
    // error. Both are logged, and the answer is false either way.
    auto recording = caught(sources->failOrganizationPreparation(session.id));
    const std::exception_ptr recordFailure = (co_await std::move(recording)).exceptionOrNull();
    // Without a log the messages are dropped, but the row has already been marked.
    if (!log)
        co_return false;
    log(LogLevel::error,
        QStringLiteral("[Source organization] ") + session.id + QStringLiteral(" failed: ") + errorText(failure));
    if (recordFailure)
        log(LogLevel::error, QStringLiteral("[Source organization] ") + session.id
                                 + QStringLiteral(" could not be marked for attention: ") + errorText(recordFailure));
    co_return false;
}

// The session passed in contributes only its id; organize reads the row afresh. A call during a
// running step joins it, and one after a success gets the session stored by that step.
QCoro::Task<PlaylistExecutionSession>
ExecutionOrganizer::ensurePlaylistExecutionOrganization(PlaylistExecutionSession session)
{
    const auto self = shared_from_this();
    const QString id = session.id;
    auto found = m_preparations.constFind(id);
    std::shared_ptr<AsyncValue<PlaylistExecutionSession>> step;
    if (found != m_preparations.cend()) {
        step = *found;
    } else {
        step = std::make_shared<AsyncValue<PlaylistExecutionSession>>(organize(id));
        // Inserted before this coroutine first waits, so a second call for the same id finds the
        // step and does not start a second run.
        m_preparations.insert(id, step);
        // A failed step leaves its place, so that the next call starts anew;
        // a successful one stays for the life of the engine.
        const auto forget = [weak = weak_from_this(), id, entry = step.get()] {
            // The callback holds the organizer weakly, since the organizer owns the step and a
            // strong hold would keep both alive.
            const auto organizer = weak.lock();
            if (!organizer)
                return;
            const auto it = organizer->m_preparations.find(id);
            // The entry is compared by address, so a late callback cannot remove a newer step
            // stored under the same id.
            if (it != organizer->m_preparations.end() && it->get() == entry && (*it)->error())
                organizer->m_preparations.erase(it);
        };
        // The step may have settled while it was being created, in which case the signal has
        // already gone; the callback is then run directly.
        if (step->isLoading())
            QObject::connect(&step->settled(), &FlightSignal::done, &step->settled(), forget);
        else
            forget();
    }
    auto waiting = step->future();
    co_return co_await std::move(waiting);
}

// A missing row is an error here, so callers can use the session without testing it.
QCoro::Task<PlaylistExecutionSession> ExecutionOrganizer::readSession(QString executionId)
{
    auto reading = m_executions->getSession(executionId);
    std::optional<PlaylistExecutionSession> session = co_await std::move(reading);
    if (!session)
        throw StateError(QStringLiteral("source_execution_missing"));
    co_return std::move(*session);
}

QCoro::Task<PlaylistExecutionSession> ExecutionOrganizer::organize(QString executionId)
{
    const auto self = shared_from_this();
    auto reading = readSession(executionId);
    PlaylistExecutionSession session = co_await std::move(reading);
    // A row that is already ready needs neither a claim nor any writes.
    if (session.organizationState == QLatin1String("ready"))
        co_return session;
    auto claiming = m_sources->claimOrganizationPreparation(executionId);
    const bool claimed = co_await std::move(claiming);
    // The claim can be refused because another run finished between the first read and now.
    // Reading again tells that case, which is a success, from a row that cannot be claimed.
    if (!claimed) {
        auto rereading = readSession(executionId);
        PlaylistExecutionSession now = co_await std::move(rereading);
        if (now.organizationState == QLatin1String("ready"))
            co_return now;
        throw StateError(QStringLiteral("organization_preparation_not_claimable"));
    }
    const QString root = m_root->libraryRoot().trimmed();
    // Shared with the steps below, so the ids they noted are still known here after one of them
    // throws.
    auto created = std::make_shared<Created>();
    auto organizing = caught(organizeClaimed(session, root, created));
    Result<PlaylistExecutionSession> organized = co_await std::move(organizing);
    if (organized.isSuccess())
        co_return std::move(organized).dataOrThrow();
    const std::exception_ptr failure = organized.exceptionOrNull();
    // A blank root becomes none, which makes the rollback leave out the collection.
    const std::optional<QString> knownRoot = root.isEmpty() ? std::nullopt : std::optional<QString>(root);
    auto rollingBack = rollbackExecutionOwnedOrganization(created->collectionId, knownRoot, created->playerPlaylistId);
    co_await std::move(rollingBack);
    // The rollback logs its own errors, so the original one is what leaves here. It ends the step
    // in error, and the next call for this execution starts anew.
    std::rethrow_exception(failure);
}

// Ids the session already has are kept and committed again unchanged, so a run that follows a
// partial one fills in only what is missing.
QCoro::Task<PlaylistExecutionSession>
ExecutionOrganizer::organizeClaimed(PlaylistExecutionSession session, QString root, std::shared_ptr<Created> created)
{
    // Tested after each wait that is followed by more use of the members.
    const Lifetime life(this);
    std::optional<QString> collectionId = session.resolvedCollectionId;
    std::optional<QString> collectionPath = session.resolvedCollectionPath;
    std::optional<QString> playerPlaylistId = session.resolvedPlayerPlaylistId;
    // A blank stored id counts as no collection.
    if (session.createFolder && !organizerTrimmedOrNone(session.resolvedCollectionId)) {
        auto ensuring = ensureCollection(session, root, created);
        const Collection collection = co_await std::move(ensuring);
        if (!life)
            throw StateError(kOrganizerGone);
        collectionId = collection.id;
        collectionPath = collection.path;
    }
    if (session.createPlayerPlaylist && !organizerTrimmedOrNone(session.resolvedPlayerPlaylistId)) {
        auto ensuring = ensurePlayerPlaylist(session, created);
        playerPlaylistId = co_await std::move(ensuring);
        if (!life)
            throw StateError(kOrganizerGone);
    }
    // The three values are committed together once both parts exist. A refusal is thrown, so that
    // organize rolls back what this run created.
    auto completing =
        m_sources->completeOrganizationPreparation(session.id, collectionId, collectionPath, playerPlaylistId);
    if (!co_await std::move(completing))
        throw StateError(QStringLiteral("organization_preparation_commit_rejected"));
    if (!life)
        throw StateError(kOrganizerGone);
    // Read again so that the caller gets the row as stored, with the resolved ids and the new
    // state.
    auto reading = readSession(session.id);
    co_return co_await std::move(reading);
}

QCoro::Task<ExecutionOrganizer::Collection>
ExecutionOrganizer::ensureCollection(PlaylistExecutionSession session, QString root, std::shared_ptr<Created> created)
{
    // The stores it writes through, held for the whole step.
    const std::shared_ptr<LibraryRepository> library = m_library;
    const std::shared_ptr<LibraryDestinationResolver> destinations = m_destinations;
    auto listing = library->getCollections();
    const QList<LibraryCollection> collections = (co_await std::move(listing)).dataOrThrow();
    // Without a destination of its own, the execution's collection goes under the library root.
    const QString destination = organizerTrimmedOrNone(session.destinationPath).value_or(root);
    auto resolvingParent = destinations->resolveCollectionIdForExactPath(destination, root);
    const std::optional<QString> parent = (co_await std::move(resolvingParent)).dataOrThrow();
    const std::optional<QString> requested = organizerTrimmedOrNone(session.requestedCollectionName);
    // The requested name comes first, then the execution's title; both pass through the same
    // cleaning.
    const QString base = safeExecutionCollectionName(requested.value_or(session.title), session.id);
    const QString ownedId = executionOwnedOrganizationId(QStringLiteral("col_exec"), session.id);

    // A collection with this id comes from an earlier run of the same execution and is reused. It
    // is not noted in Created, so a later failure of this run leaves it alone.
    const auto earlier = std::find_if(collections.cbegin(), collections.cend(),
                                      [&ownedId](const LibraryCollection& c) { return c.id == ownedId; });
    if (earlier != collections.cend()) {
        // The destination may have changed since that run. The collection is not moved; the step
        // fails instead.
        if (earlier->parentId != parent)
            throw StateError(QStringLiteral("organization_destination_changed"));
        auto resolving = library->resolveCollectionPath(ownedId, root);
        const QString path = (co_await std::move(resolving)).dataOrThrow();
        co_return Collection{ownedId, path};
    }
    QString lastCollision;
    // The id stays the same and only the name varies. If Mix and Mix (2) are taken under the
    // parent, attempts 1 and 2 collide and attempt 3 creates Mix (3).
    for (int attempt = 1; attempt <= kCollectionNameAttempts; ++attempt) {
        auto creating = library->createProvisionalCollection(ownedId, root, organizerAttemptName(base, attempt),
                                                                   parent);
        const Result<LibraryCollection> result = co_await std::move(creating);
        if (result.isSuccess()) {
            // Noted before the path is resolved, so that a failure there still has the new
            // collection rolled back.
            created->collectionId = result.dataOrThrow().id;
            auto resolving = library->resolveCollectionPath(*created->collectionId, root);
            const QString path = (co_await std::move(resolving)).dataOrThrow();
            co_return Collection{*created->collectionId, path};
        }
        lastCollision = errorText(result.exceptionOrNull());
        // A collision is recognised by the error's text. If that wording changes in the library,
        // the first taken name ends the step instead of leading to the next attempt.
        if (!lastCollision.toLower().contains(QLatin1String("already exists")))
            std::rethrow_exception(result.exceptionOrNull());
    }
    // All 100 names were taken; the last collision is added to the message.
    throw StateError(QStringLiteral("playlist_folder_collision_limit: ") + lastCollision);
}

QCoro::Task<QString> ExecutionOrganizer::ensurePlayerPlaylist(PlaylistExecutionSession session,
                                                                  std::shared_ptr<Created> created)
{
    const QString id = executionOwnedOrganizationId(QStringLiteral("user_exec"), session.id);
    const QString name = organizerTrimmedOrNone(session.requestedPlayerPlaylistName).value_or(session.title);
    // The existence test and the write share one database job, so the answer describes the state
    // just before this write. The lambda holds copies of id and name.
    auto writing = m_database->run([id, name](DatabaseSession& db) {
        const bool existed = UserPlaylistSql::userPlaylistExists(db, id);
        UserPlaylistSql::upsertUserPlaylist(db, id, name);
        return existed;
    });
    const bool existed = co_await std::move(writing);
    // A playlist that was there before is not noted, so a rollback does not touch it.
    if (!existed)
        created->playerPlaylistId = id;
    co_return id;
}

// Gets only what the failed run created. Each part is tried on its own, and errors are logged
// instead of thrown, so that organize can rethrow the failure that led here.
QCoro::Task<> ExecutionOrganizer::rollbackExecutionOwnedOrganization(std::optional<QString> createdCollectionId,
                                                                         std::optional<QString> libraryRoot,
                                                                         std::optional<QString> createdPlayerPlaylistId)
{
    const auto self = shared_from_this();
    if (createdPlayerPlaylistId) {
        bool failed = false;
        try {
            auto removing = m_database->run(
                [id = *createdPlayerPlaylistId](DatabaseSession& db) { return UserPlaylistSql::deleteUserPlaylistIfEmpty(db, id); });
            co_await std::move(removing);
        } catch (...) {
            // Swallowed so that the collection below still gets its turn.
            failed = true;
        }
        if (failed)
            log(LogLevel::error,
                QStringLiteral("[Source organization] Failed to remove empty Playlist ") + *createdPlayerPlaylistId);
    }
    // Discarding a collection needs the root, so without one this part is skipped.
    if (createdCollectionId && libraryRoot) {
        std::optional<QString> thrown;
        // The repository can fail in two ways, and they are kept apart: a thrown exception is
        // logged as an error, while a failure it returns is logged as a warning that the
        // collection was kept.
        Result<LibraryRepository::Done> outcome = Result<LibraryRepository::Done>::success({});
        try {
            auto discarding = m_library->discardProvisionalCollection(*createdCollectionId, *libraryRoot);
            outcome = co_await std::move(discarding);
        } catch (...) {
            // The text is taken inside the handler, while the exception is still the current one.
            thrown = errorText(std::current_exception());
        }
        if (thrown)
            log(LogLevel::error, QStringLiteral("[Source organization] Failed to remove empty Collection ")
                                     + *createdCollectionId + QStringLiteral(": ") + *thrown);
        else if (outcome.isFailure())
            log(LogLevel::warning, QStringLiteral("[Source organization] Empty Collection cleanup was retained: ")
                                       + *createdCollectionId + QLatin1Char(' ') + errorText(outcome.exceptionOrNull()));
    }
}

} // namespace korvel
