#pragma once

#include "core/providers/current_value.h"
#include "core/utils/async/lifetime.h"

#include <memory>

namespace korvel {

class ActivePresetController;
class DownloadCollectionDestinationNotifier;
class IntakeSettings;
class LibraryDestinationResolver;
class LibraryRepository;
class LibraryRootPrompter;
class LibraryRootService;
class SettingsNotifier;
struct HomeLibraryServices;

// What the home flows read of the settings, served by the settings feature
// over its store; the format defaults, the TikTok profile and the writes
// only the settings screens' notifiers make in full go through them, each
// notifier as it is when asked.
std::shared_ptr<IntakeSettings> containerIntakeSettings(ProviderContainer& container);

// The media library of a brand whose downloads are filed into it. Every
// answer reads the container again, so a new root, default collection or
// preset is seen at the next start; the Library Root questions end with
// `asker`.
std::shared_ptr<HomeLibraryServices> homeLibraryServicesFor(ProviderContainer& container, Lifetime asker);

// What the media library's services read, each when it is asked, for an
// owner that builds them later than it is made.
struct HomeLibrarySources {
    explicit HomeLibrarySources(ProviderContainer& container);

    CurrentValue<SettingsNotifier> settings;
    CurrentValue<LibraryRepository> repository;
    CurrentValue<LibraryDestinationResolver> resolver;
    CurrentValue<QString> root;
    CurrentValue<LibraryRootService> rootService;
    CurrentValue<LibraryRootPrompter> prompter;
    CurrentValue<DownloadCollectionDestinationNotifier> collection;
    CurrentValue<ActivePresetController> preset;
};

// The same services over those sources, built when this is called.
std::shared_ptr<HomeLibraryServices> homeLibraryServicesFor(const HomeLibrarySources& sources, Lifetime asker);

} // namespace korvel
