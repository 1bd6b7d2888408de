#pragma once

#include "core/errors/result.h"
#include "features/library/data/library_sync.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

class LibraryRepository;
class LibraryWorkQueue;

enum class LibraryImportMode { copy, move };

struct LibraryImportReport {
    int importedCount = 0;
    bool operator==(const LibraryImportReport&) const = default;
};

// Brings files from elsewhere into a collection's folder (none: the
// Library Root). It writes no rows: discovery files what arrived. A file
// reaches its name only by the rename of its complete copy, never over
// another file, and a moved source goes only once its copy is on the disk.
class LibraryImportService final {
public:
    LibraryImportService(std::shared_ptr<LibraryRepository> repository, std::shared_ptr<LibraryWorkQueue> queue,
                         std::shared_ptr<LibrarySync> sync = systemLibrarySync());

    // A failure ends the import at that file; the files before it stay.
    QCoro::Task<Result<LibraryImportReport>> importFiles(std::optional<QString> collectionId, QString root,
                                                         LibraryImportMode mode, QStringList files);
    QCoro::Task<Result<LibraryImportReport>> importFolder(std::optional<QString> collectionId, QString root,
                                                          LibraryImportMode mode, QString folder);

private:
    std::shared_ptr<LibraryRepository> m_repository;
    std::shared_ptr<LibraryWorkQueue> m_queue;
    std::shared_ptr<LibrarySync> m_sync;
};

namespace LibraryImport {
// Entries deeper than this below the imported folder are left where they are.
inline constexpr int kMaxComponents = 8;
} // namespace LibraryImport

} // namespace korvel
