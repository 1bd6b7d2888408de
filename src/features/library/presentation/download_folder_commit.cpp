/*
 * Makes a picked folder the default download destination, split between the collection notifier
 * and the active preset. The folder is first probed for writing and resolved to a collection, so a
 * failure there changes neither. The collection id is then stored before the preset is updated; if
 * storing it throws, the preset stays as it was.
 */
#include "features/library/presentation/download_folder_commit.h"

#include "core/utils/files/file_utils.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/library/domain/library_destination_resolver.h"
#include "features/library/domain/library_path_policy.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/settings/presentation/active_preset_controller.h"

#include <stdexcept>

namespace korvel {

DownloadFolderCommit::DownloadFolderCommit(QString libraryRoot,
                                           std::shared_ptr<LibraryDestinationResolver> resolver,
                                           std::shared_ptr<DownloadCollectionDestinationNotifier> collection,
                                           std::shared_ptr<ActivePresetController> presets)
    : m_root(std::move(libraryRoot))
    , m_resolver(std::move(resolver))
    , m_collection(std::move(collection))
    , m_presets(std::move(presets)) {
    // Checked once here, so commit can use all three without testing them.
    if (!m_resolver || !m_collection || !m_presets)
        throw std::invalid_argument(
            "DownloadFolderCommit needs the resolver, the collection destination and the presets");
}

QCoro::Task<> DownloadFolderCommit::commit(QString folder) const {
    // The commit keeps what it works with, so a provider rebuilt meanwhile
    // does not end it halfway.
    const QString root = m_root;
    const std::shared_ptr<LibraryDestinationResolver> resolver = m_resolver;
    const std::shared_ptr<DownloadCollectionDestinationNotifier> collection = m_collection;
    const std::shared_ptr<ActivePresetController> presets = m_presets;

    auto probing = FileUtils::canWriteToDirectory(folder);
    const bool writable = co_await std::move(probing);
    if (!writable)
        throw StateError(QStringLiteral("Download destination is not writable"));
    auto resolving = resolver->resolvePickedFolder(folder, root);
    const std::optional<LibraryDestination> destination = co_await std::move(resolving);
    // No destination and a destination without a collection both end as no id; whether the folder
    // is the root is decided separately from the paths.
    const std::optional<QString> collectionId = destination ? destination->collectionId : std::nullopt;
    // A blank root matches no folder. Canonical forms let "/media/lib/" match "/media/lib".
    const bool isRoot = !root.trimmed().isEmpty() &&
                        LibraryPathPolicy::canonical(folder) == LibraryPathPolicy::canonical(root);
    auto committing = collection->commit(collectionId);
    co_await std::move(committing);

    // Read after the awaits above, so preset changes made while they ran are kept rather than
    // overwritten by an older copy.
    FormatPresetExtended config = presets->state().currentConfig;
    config.saveToVault = false;
    // A path is stored only for a folder that is neither the root nor a collection. With root
    // "/media/lib", picking it stores no path, a folder resolved to a collection stores only the
    // id, and "/tmp/x" without a collection stores "/tmp/x".
    config.saveLocation = isRoot || collectionId ? std::nullopt : std::optional<QString>(folder);
    auto updating = presets->updateConfig(std::move(config));
    co_await std::move(updating);
}

} // namespace korvel
