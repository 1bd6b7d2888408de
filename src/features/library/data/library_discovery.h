#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <memory>

namespace korvel {

class AppDatabase;
class LibraryWorkQueue;

struct LibraryDiscoveryReport {
    int collectionsAdded = 0;
    int mediaAdded = 0;
    // The Library Root folder does not exist; nothing was read or written.
    bool rootMissing = false;
    QSet<QString> forgottenCollectionIds;
    bool operator==(const LibraryDiscoveryReport&) const = default;
};

// Keeps the library tables in step with the files under the Library Root:
// folders without a collection become one, media files without an asset
// become media items, known files are refreshed or marked missing, and
// empty collections whose folders are gone are forgotten. Nothing on disk
// changes. It takes its turn with the library's changes, and leaves alone
// whatever lies at the paths of a change left unfinished.
class LibraryDiscoveryService final {
public:
    LibraryDiscoveryService(std::shared_ptr<AppDatabase> database, std::shared_ptr<LibraryWorkQueue> queue);

    // Throws what the walk or the database threw.
    QCoro::Task<LibraryDiscoveryReport> reconcile(QString root) const;

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<LibraryWorkQueue> m_queue;
};

namespace LibraryDiscovery {
// The 19 media extensions, lower-cased with their dot.
bool isMediaFile(const QString& name);
// Folders deeper than this below the root are not visited.
inline constexpr int kMaxDepth = 8;
} // namespace LibraryDiscovery

} // namespace korvel
