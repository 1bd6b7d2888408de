#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel {

class ActivePresetController;
class DownloadCollectionDestinationNotifier;
class LibraryDestinationResolver;

// Makes a folder picked on the computer the place new downloads go. The
// Library Root and a collection's own folder become the library's
// destination; any other folder becomes the active configuration's own
// folder. Either way the configuration stops saving into the vault.
class DownloadFolderCommit final {
public:
    DownloadFolderCommit(QString libraryRoot, std::shared_ptr<LibraryDestinationResolver> resolver,
                         std::shared_ptr<DownloadCollectionDestinationNotifier> collection,
                         std::shared_ptr<ActivePresetController> presets);

    // Throws StateError "Download destination is not writable" for a folder
    // no file can be made in, storing nothing, and the collection commit's
    // error, before the configuration is touched.
    QCoro::Task<> commit(QString folder) const;

private:
    QString m_root;
    std::shared_ptr<LibraryDestinationResolver> m_resolver;
    std::shared_ptr<DownloadCollectionDestinationNotifier> m_collection;
    std::shared_ptr<ActivePresetController> m_presets;
};

} // namespace korvel
