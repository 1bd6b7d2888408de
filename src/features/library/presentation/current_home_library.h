#pragma once

#include "core/providers/current_value.h"
#include "core/utils/async/lifetime.h"
#include "features/library/domain/home_library_services.h"

#include <memory>

namespace korvel {

class ActivePresetController;
class DownloadCollectionDestinationNotifier;
class LibraryRootPrompter;
class LibraryRootSettings;
class LibraryRoots;
class SettingsNotifier;

// What the media library's services read, each when it is asked, for an
// owner that builds them later than it is made.
struct HomeLibrarySources {
    CurrentValue<SettingsNotifier> settings;
    CurrentValue<LibraryRepository> repository;
    CurrentValue<LibraryDestinationResolver> resolver;
    CurrentValue<QString> root;
    CurrentValue<LibraryRoots> rootService;
    CurrentValue<LibraryRootPrompter> prompter;
    CurrentValue<DownloadCollectionDestinationNotifier> collection;
    CurrentValue<ActivePresetController> preset;
};

// The media library as the settings screens and the library's own notifiers
// hold it. The settings notifier, the repository and the resolver are the
// ones in place when this is built; the root, its service and prompter, the
// default collection and the preset are read again at every answer, so a
// new root, default collection or imported preset is seen at the next
// start. The Library Root questions end with `asker`.
class CurrentHomeLibrary final : public HomeLibraryServices {
public:
    CurrentHomeLibrary(const HomeLibrarySources& sources, Lifetime asker);

    QString libraryRoot() const override;
    QCoro::Task<bool> isRootConfirmed() override;
    QCoro::Task<bool> ensureRootConfirmed() override;
    std::optional<QString> defaultCollectionId() const override;
    QCoro::Task<QString> downloadDestination() override;
    std::shared_ptr<LibraryRepository> repository() const override;
    std::shared_ptr<LibraryDestinationResolver> resolver() const override;

private:
    std::shared_ptr<LibraryRootSettings> m_rootSettings;
    std::shared_ptr<LibraryRepository> m_repository;
    std::shared_ptr<LibraryDestinationResolver> m_resolver;
    CurrentValue<QString> m_root;
    CurrentValue<LibraryRoots> m_rootService;
    CurrentValue<LibraryRootPrompter> m_prompter;
    CurrentValue<DownloadCollectionDestinationNotifier> m_collection;
    CurrentValue<ActivePresetController> m_preset;
    Lifetime m_asker;
};

} // namespace korvel
