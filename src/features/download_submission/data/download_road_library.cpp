/*
 * Decides where a start saves under a Library Root and which collection its row is filed into. A
 * single start asks for that through resolveLibraryStartFolder, which answers either with a folder
 * and its filing or with a finished result that the caller returns as it stands. A TikTok post
 * with several outputs takes a detour: it is wrapped in a library scope of its own, and the batch
 * start is then entered again inside that scope. These steps wait on the library, so the road's
 * lifetime is tested before the road is used again.
 */
#include "features/library/domain/library_destination_resolver.h"
#include "features/library/data/library_repository.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/library/domain/library_path_policy.h"
#include "features/download_submission/data/download_road.h"
#include "features/download_submission/data/tiktok_post_library_organizer.h"

#include <QFileInfo>

// The library side of a start, for a brand whose downloads are organised
// under a confirmed Library Root.
namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// A path that exists but is a plain file counts as missing too, because isDir is false for both
// cases.
bool isLibraryFolderMissing(const QString& folder) {
    return !QFileInfo(folder).isDir();
}

// Built outside the coroutines: GCC 12 mis-counts the copies of a braced
// temporary made inside a coroutine body.
HomeLibraryStartFolder makeLibraryStartFolder(const QString& folder,
                                              const std::optional<QString>& collectionId,
                                              const std::optional<QString>& userPlaylistId) {
    HomeLibraryStartFolder start;
    start.folder = folder;
    start.filing.collectionId = collectionId;
    start.filing.userPlaylistId = userPlaylistId;
    return start;
}

// Without a lookup the identity function stands in, so a message that needs translating comes out
// as its bare key instead of calling an empty function.
QString libraryFailureText(const std::exception_ptr& error, const TextLookup& tr) {
    return AppExceptionX::readableMessage(error,
                                          tr ? tr : TextLookup([](const QString& key) { return key; }));
}

// The parameters are taken by value because this coroutine can outlive the callback that starts
// it. Its own shared pointer keeps the repository alive across the wait. Only the new collection's
// id is passed on.
QCoro::Task<Result<QString>> createLibraryScopeCollection(std::shared_ptr<LibraryRepository> repository,
                                                          QString root,
                                                          LibraryProvisionalCollection planned) {
    auto creating = repository->createProvisionalCollection(planned.id, root, planned.name, planned.parentId);
    const auto created = co_await std::move(creating);
    co_return created.isSuccess() ? Result<QString>::success(created.dataOrThrow().id)
                                  : Result<QString>::failure(created.exceptionOrNull());
}

// The action below is a plain lambda that has to return a task on each path. This supplies the
// finished "nothing started" task when the road has already ended.
QCoro::Task<bool> tiktokPostNotStarted() {
    co_return false;
}

} // namespace

// Tries the sources in order: a picked folder that the library knows, then a picked folder it does
// not know, then a collection from the scope or the default. The first that applies ends the
// search.
QCoro::Task<std::variant<HomeLibraryStartFolder, DownloadStartResult>>
DownloadRoad::resolveLibraryStartFolder(QString baseFolder, std::optional<QString> configOverride,
                                        std::optional<QString> baseOverride,
                                        std::shared_ptr<LibraryOrganizationScope> scope) {
    using Answer = std::variant<HomeLibraryStartFolder, DownloadStartResult>;
    const Lifetime life(m_disposal);
    // A local shared pointer keeps the library services alive if the road is destroyed during one
    // of the waits below.
    const std::shared_ptr<HomeLibraryServices> library = m_ports.library;
    auto confirming = library->ensureRootConfirmed();
    const bool confirmed = co_await std::move(confirming);
    if (!life || !confirmed)
        co_return Answer(DownloadStartResult::cancellation());
    const QString root = library->libraryRoot();
    const std::optional<QString> scopeDestination = scope ? scope->destinationPath() : std::nullopt;
    // The most specific choice wins. With a config override of /a, a scope destination of /b and a
    // base override of /c the result is /a; without the config override it is /b.
    const std::optional<QString> chosen = configOverride     ? configOverride
                                          : scopeDestination ? scopeDestination
                                                             : baseOverride;
    // Such a scope carries a folder but no collection, neither an existing one nor one to create.
    // It is therefore handled like a folder picked by hand, and the collection steps further down
    // are skipped for it.
    const bool onlyDestination =
        scope && scopeDestination && !scope->collectionId() && !scope->newCollection();
    // Checks only when the scope brought a destination. For a start without one, a missing folder
    // passes here and is left to the later step that prepares the save folder.
    const auto missingFolder =
        [this, scopeDestination](const QString& folder) -> std::optional<DownloadStartResult> {
        if (!scopeDestination || !isLibraryFolderMissing(folder))
            return std::nullopt;
        toast(ToastKind::error, u"home.advancedDefaults.saveLocationMissing"_s);
        return DownloadStartResult::failure(text(u"home.advancedDefaults.saveLocationMissing"_s));
    };
    // One of the three sources is set here, so chosen has a value too. An empty answer from the
    // resolver is no error: the folder matched no library destination and the next branch looks at
    // it.
    if ((!scope || onlyDestination) && (configOverride || scopeDestination || baseOverride)) {
        auto picking = library->resolver()->resolvePickedFolder(chosen.value_or(baseFolder), root);
        const std::optional<LibraryDestination> picked = co_await std::move(picking);
        if (!life)
            co_return Answer(DownloadStartResult::cancellation());
        if (picked) {
            if (const auto failure = missingFolder(picked->path))
                co_return Answer(*failure);
            co_return Answer(makeLibraryStartFolder(picked->path, picked->collectionId, std::nullopt));
        }
    }
    // A folder the resolver did not place is used as it is, with no collection. The root itself is
    // excluded, so choosing the root falls through to the default collection. Both paths are made
    // canonical first, so that two spellings of the root still compare equal.
    if (chosen && LibraryPathPolicy::canonical(*chosen) != LibraryPathPolicy::canonical(root) &&
        (!scope || onlyDestination)) {
        if (const auto failure = missingFolder(*chosen))
            co_return Answer(*failure);
        co_return Answer(makeLibraryStartFolder(*chosen, std::nullopt, std::nullopt));
    }
    std::optional<QString> collectionId = library->defaultCollectionId();
    if (scope) {
        const std::shared_ptr<LibraryRepository> repository = library->repository();
        // The callback holds the repository and the root by value and does not touch the road, so
        // it stays valid even if the road ends while the scope is resolving.
        const LibraryOrganizationScope::CreateCollection create =
            [repository, root](LibraryProvisionalCollection planned) {
                return createLibraryScopeCollection(repository, root, std::move(planned));
            };
        auto resolvingId = scope->resolveCollectionId(create);
        const auto resolved = co_await std::move(resolvingId);
        if (!life)
            co_return Answer(DownloadStartResult::cancellation());
        if (resolved.isFailure())
            co_return Answer(libraryStartFailure(resolved.exceptionOrNull()));
        // The scope's answer replaces the default collection completely, even when that answer is
        // empty.
        collectionId = resolved.dataOrThrow();
    }
    auto resolving = library->resolver()->resolve(collectionId, root);
    const auto destination = co_await std::move(resolving);
    if (!life)
        co_return Answer(DownloadStartResult::cancellation());
    if (destination.isFailure())
        co_return Answer(libraryStartFailure(destination.exceptionOrNull()));
    // A start inside a scope that already names this collection is filed as
    // the scope says (its playlists too); otherwise into the chosen collection.
    HomeLibraryStartFolder start =
        makeLibraryStartFolder(destination.dataOrThrow().path, destination.dataOrThrow().collectionId,
                               scope ? scope->userPlaylistId() : std::nullopt);
    if (scope && scope->collectionId() == start.filing.collectionId)
        start.filing = scope->filing();
    co_return Answer(std::move(start));
}

// The toast and the returned result carry the same text, so a caller that shows the result itself
// says nothing different.
DownloadStartResult DownloadRoad::libraryStartFailure(const std::exception_ptr& error) {
    const QString message = libraryFailureText(error, translations());
    toast(ToastKind::error, message);
    return DownloadStartResult::failure(message);
}

QCoro::Task<bool> DownloadRoad::startTikTokPostInLibraryFolder(
    VideoInfo info, DownloadConfig config, std::function<void(const DownloadStartResult&)> onOutput,
    ProxyRouteSnapshot proxyRoute, std::optional<SettingsState> settings, ContinueTest canContinue,
    std::optional<QString> basePathOverride, bool forceStartNow, TikTokDownloadOptions options) {
    const std::shared_ptr<HomeLibraryServices> library = m_ports.library;
    TikTokPostLibraryRequest request;
    request.info = info;
    request.repository = library->repository();
    request.defaultCollection = library->defaultCollectionId();
    // One output per chosen quality, so three selected qualities are announced to the organizer as
    // 3.
    request.outputCount = int(config.selectedQualities.size());
    request.options = options;
    request.libraryRoot = library->libraryRoot();
    request.usesLibraryFolders = true;
    // The same start again, inside the post's scope and without asking for a folder twice.
    options.createLibraryFolder = false;
    // Holds copies of the arguments, since the organizer may call it after a wait. The lifetime is
    // tested before the road is used. The scope passed on, together with the cleared
    // createLibraryFolder, keeps startDownloadWithConfig from coming back here a second time.
    std::function<QCoro::Task<bool>(std::shared_ptr<LibraryOrganizationScope>)> action =
        [this, life = Lifetime(m_disposal), info, config, onOutput, proxyRoute, settings, canContinue,
         basePathOverride, forceStartNow, options](std::shared_ptr<LibraryOrganizationScope> scope) {
            if (!life)
                return tiktokPostNotStarted();
            return startDownloadWithConfig(info, config, onOutput, proxyRoute, settings, canContinue,
                                                 basePathOverride, forceStartNow, {}, std::move(scope),
                                                 options);
        };
    auto organising = TikTokPostLibraryOrganizer::run<bool>(std::move(request), std::move(action));
    co_return co_await std::move(organising);
}

} // namespace korvel
