#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class LibraryRepository;

// The folder downloads go to: the configuration's own folder when it has
// one (which must exist), else the default collection's folder, else the
// Library Root. Throws StateError "Selected download destination is
// unavailable" for a missing own folder, and the repository's error when
// the collection cannot be resolved.
QCoro::Task<QString> resolveLibraryDownloadDestination(std::optional<QString> saveLocation, QString libraryRoot,
                                                       std::optional<QString> collectionId,
                                                       std::shared_ptr<LibraryRepository> repository);

} // namespace korvel
