/*
 * Builds the library screen on top of LibraryFixture with the real move, discovery, folder
 * deletion and tree watch, while the root confirmation, the desktop, the timers and the
 * preferences are replaced by ones the test controls. A test adjusts these on the fixture, calls
 * open and acts on the screen it returns. shownFiles and folderNames read that screen, so they may
 * be called only after open.
 */
#pragma once

#include "core/platform/desktop/desktop_files.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/library/data/inotify_library_tree_watch.h"
#include "features/library/data/library_collection_watch.h"
#include "features/library/data/library_discovery.h"
#include "features/library/data/library_folder_deletion.h"
#include "features/library/data/library_media_move.h"
#include "features/library/data/library_work_queue.h"
#include "features/library/domain/home_library_services.h"
#include "features/library/presentation/library_explorer_notifier.h"
#include "features/library/presentation/screens/library_screen_state.h"
#include "features/library/wiring/service_library_file_work.h"
#include "library_fixture.h"
#include "support/manual_clock.h"

namespace korvel::test {

// The explorer over a real database and Library Root, its texts their own
// keys, its desktop and root confirmation answered by the test.
inline QString echo(const QString& key) { return key; }

// The library as the screen asks it: a root that is confirmed once the
// person says so, counted.
class AskedLibrary final : public HomeLibraryServices {
public:
    AskedLibrary(QString root, std::shared_ptr<LibraryRepository> repository)
        : m_root(std::move(root))
        , m_repository(std::move(repository))
    {
    }
    // Answers both the plain check and the request to confirm, so false plays a person who
    // refuses.
    bool confirms = true;
    // Counts only ensureRootConfirmed. The plain check leaves it alone, so a test can tell whether
    // the person was really asked.
    int asked = 0;

    QString libraryRoot() const override { return m_root; }
    QCoro::Task<bool> isRootConfirmed() override { co_return confirms; }
    QCoro::Task<bool> ensureRootConfirmed() override
    {
        ++asked;
        co_return confirms;
    }
    std::optional<QString> defaultCollectionId() const override { return std::nullopt; }
    QCoro::Task<QString> downloadDestination() override { co_return m_root; }
    std::shared_ptr<LibraryRepository> repository() const override { return m_repository; }
    std::shared_ptr<LibraryDestinationResolver> resolver() const override { return nullptr; }

private:
    QString m_root;
    std::shared_ptr<LibraryRepository> m_repository;
};

// The desktop as the screen hands it files: each call noted, each ending
// as the test says.
class NotedDesktop final : public DesktopFiles {
public:
    QStringList opened;
    QStringList revealed;
    // One answer serves both reveal and open. It is read at each call, so a change counts from the
    // next call on.
    DesktopLaunchResult answer{true, 0, {}, false};

    QCoro::Task<DesktopLaunchResult> reveal(QString path) override
    {
        // Noted before the answer is given, so a launch that is set to fail still leaves its path
        // in the list.
        revealed << path;
        co_return answer;
    }
    QCoro::Task<DesktopLaunchResult> open(QString target) override
    {
        opened << target;
        co_return answer;
    }
};

// The base is complete before these members are built, which is why library can take root and
// repository. On the way out the screen, declared last, goes first, and the database is closed
// only after all members here are gone.
struct ScreenFixture : LibraryFixture {
    std::shared_ptr<NotedDesktop> desktop = std::make_shared<NotedDesktop>();
    std::shared_ptr<LibraryExplorerNotifier> explorer = std::make_shared<LibraryExplorerNotifier>(nullptr);
    std::shared_ptr<AskedLibrary> library = std::make_shared<AskedLibrary>(root, repository);
    std::shared_ptr<PreferenceStore> preferences =
        std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>());
    // The clock is not kept under a name of its own: a test moves time through the timer source.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    std::unique_ptr<LibraryScreenState> screen;

    // The base only names the root, and inotify can watch only a folder that exists.
    ScreenFixture() { QDir().mkpath(root); }

    // Each call builds a new screen and destroys the one before, so references from an earlier
    // call are no longer valid. Explorer, library, preferences, timers and desktop are the
    // fixture's own and carry over, so a second call acts like opening the screen again.
    LibraryScreenState& open()
    {
        LibraryScreenState::Parts parts;
        parts.explorer = explorer;
        parts.library = library;
        parts.collections = std::make_shared<LibraryCollectionWatch>(db);
        // One queue is handed to all three services, so that moves, discovery and deletions share
        // it instead of each having its own.
        const auto queue = std::make_shared<LibraryWorkQueue>();
        parts.files = std::make_shared<ServiceLibraryFileWork>(
            std::make_shared<LibraryMediaMoveService>(db, repository, queue, nullptr),
            std::make_shared<LibraryDiscoveryService>(db, queue),
            std::make_shared<LibraryFolderDeletionService>(db, repository, queue));
        parts.preferences = preferences;
        // The real watch: changes under the root are reported by the kernel in its own time, not
        // by the manual timers.
        parts.watch = std::make_shared<InotifyLibraryTreeWatch>();
        parts.timers = timers;
        parts.desktop = desktop;
        parts.tr = echo;
        parts.mediaMimeType = QStringLiteral("application/x-dunvale-media-ids");
        screen = std::make_unique<LibraryScreenState>(std::move(parts));
        return *screen;
    }

    // Keeps the order of the screen's items, so comparing with a list checks the sorting too.
    QStringList shownFiles() const
    {
        QStringList names;
        for (const LibraryMediaItem& item : screen->items()->items())
            names << item.filename;
        return names;
    }
    // Names only, without depth or parent: two folders of the same name in different places look
    // alike here.
    QStringList folderNames() const
    {
        QStringList names;
        for (const LibraryTreeRow& row : screen->folders()->rows())
            names << row.name;
        return names;
    }
};

} // namespace korvel::test
