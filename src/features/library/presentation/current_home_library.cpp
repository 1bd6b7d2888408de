/*
 * Joins the Library Root, its confirmation, the default collection and the active preset into the
 * answers a download start needs. Values that may change are kept as callables and called inside
 * each method, while the repository and resolver are fixed pointers handed out as they are. The
 * confirmation and destination work is passed on to helpers, which receive the values read at the
 * call.
 */
#include "features/library/presentation/current_home_library.h"

#include "core/l10n/translation_lookups.h"
#include "features/library/domain/library_roots.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/library/presentation/library_download_destination.h"
#include "features/library/presentation/library_root_confirmation.h"
#include "features/library/presentation/notifier_library_root_settings.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"

namespace korvel {

namespace {

// Taking both arguments by value puts them in the coroutine frame, so the service outlives the
// await even if its source is replaced or the CurrentHomeLibrary is destroyed meanwhile.
QCoro::Task<bool> isConfirmedWith(std::shared_ptr<LibraryRoots> roots, QString root) {
    auto asking = roots->isConfirmed(std::move(root));
    co_return co_await std::move(asking);
}

} // namespace

// The callables are copied, so `sources` itself need not outlive the constructor.
CurrentHomeLibrary::CurrentHomeLibrary(const HomeLibrarySources& sources, Lifetime asker)
    : m_rootSettings(std::make_shared<NotifierLibraryRootSettings>(sources.settings()))
    , m_repository(sources.repository())
    , m_resolver(sources.resolver())
    , m_root(sources.root)
    , m_rootService(sources.rootService)
    , m_prompter(sources.prompter)
    , m_collection(sources.collection)
    , m_preset(sources.preset)
    , m_asker(std::move(asker)) {}

QString CurrentHomeLibrary::libraryRoot() const {
    return *m_root();
}

QCoro::Task<bool> CurrentHomeLibrary::isRootConfirmed() {
    // Root and service are read at the call, so the answer concerns that root even if the setting
    // changes while it is pending.
    return isConfirmedWith(m_rootService(), *m_root());
}

QCoro::Task<bool> CurrentHomeLibrary::ensureRootConfirmed() {
    // Built anew for each call, so the question concerns the root, service and prompter of that
    // moment; m_rootSettings is the same object for every call.
    const LibraryRootConfirmation confirmation({.asker = m_asker,
                                                .roots = m_rootService(),
                                                .prompter = m_prompter(),
                                                .settings = m_rootSettings,
                                                .root = *m_root(),
                                                .tr = l10n::translationLookup()});
    return confirmation.ensureConfirmed();
}

std::optional<QString> CurrentHomeLibrary::defaultCollectionId() const {
    return m_collection()->collectionId();
}

// The preset in place now: a settings import replaces the controller.
QCoro::Task<QString> CurrentHomeLibrary::downloadDestination() {
    // Copied out of the controller's state, so a later preset change does not alter the value
    // passed on.
    const std::optional<QString> saveLocation = m_preset()->state().currentConfig.saveLocation;
    return resolveLibraryDownloadDestination(saveLocation, *m_root(), m_collection()->collectionId(),
                                             m_repository);
}

std::shared_ptr<LibraryRepository> CurrentHomeLibrary::repository() const {
    return m_repository;
}

std::shared_ptr<LibraryDestinationResolver> CurrentHomeLibrary::resolver() const {
    return m_resolver;
}

} // namespace korvel
